import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kirt

// The tags page: a new tag's name and icon, then every tag of the active workspace with its
// icon, its name to rename in place, its usage and its delete button.
Item {
    id: root

    implicitHeight: card.implicitHeight

    SettingsTagsModel {
        id: tagsModel
        onInputCleared: newTagField.clear()
    }

    SettingsCardFrame {
        id: card
        objectName: "tagsCard"
        width: root.width
        icon: "\ue17f" // tag
        title: tagsModel.title

        Text {
            objectName: "tagsExplainer"
            Layout.fillWidth: true
            text: Tr.t("settings_tags_explainer", Tr.isGerman)
            wrapMode: Text.Wrap
            font: Theme.bodySmall
            color: Theme.textMuted
        }

        RowLayout {
            objectName: "tagCreateRow"
            Layout.fillWidth: true
            spacing: 8

            UiGhostIconButton {
                objectName: "newTagIcon"
                icon: tagsModel.newTagGlyph
                tooltip: Tr.t("settings_tags_pick_icon", Tr.isGerman)
                color: Theme.primaryAccent
                pressAction: () => tagsModel.pickNewIcon()
            }
            UiTextInput {
                id: newTagField
                objectName: "newTagField"
                Layout.fillWidth: true
                hint: Tr.t("settings_tags_new_hint", Tr.isGerman)
                submitAction: text => tagsModel.create(text)
            }
            UiCompactButton {
                objectName: "createTag"
                icon: "\ue13d" // plus
                label: Tr.t("settings_tags_new", Tr.isGerman)
                pressAction: () => tagsModel.create(newTagField.text)
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            visible: !tagsModel.empty
            spacing: 0

            Repeater {
                model: tagsModel.rows

                delegate: SettingsTagRow {
                    required property var modelData

                    objectName: "tagRow_" + modelData.id
                    Layout.fillWidth: true
                    tag: modelData
                    tags: tagsModel
                }
            }
        }

        Text {
            objectName: "tagsEmpty"
            visible: tagsModel.empty
            Layout.fillWidth: true
            text: Tr.t("tag_picker_empty", Tr.isGerman)
            wrapMode: Text.Wrap
            font: Theme.bodySmall
            color: Theme.textMuted
        }
    }

    // The icon dialog the rows and the creation row open, over the whole window.
    TagIconPickerDialog {
        objectName: "tagIconHost"
    }

    Loader {
        objectName: "tagDeleteDialog"
        active: tagsModel.dialog === "delete"
        sourceComponent: SettingsConfirmDialog {
            title: tagsModel.deleteTitle
            bodyText: tagsModel.deleteBody
            confirmLabel: Tr.t("settings_tags_delete", Tr.isGerman)
            confirmAction: () => tagsModel.confirmDelete()
            cancelAction: () => tagsModel.closeDialog()
        }
    }
}
