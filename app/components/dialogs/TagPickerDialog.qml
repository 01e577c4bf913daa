import QtQuick
import QtQuick.Controls.Basic
import Kirt

// Puts tags on a node and takes them off, makes a new tag from the search text, changes the icon
// of any tag and leads to the tag settings. Every toggle is handed on at once and the dialog
// stays open; it closes without a result.
UiCenteredDialog {
    id: root

    readonly property TagPickerModel model: TagPickerModel {
        search: searchField.text
        onSearchCleared: searchField.clear()
        onCloseRequested: root.shown = false
    }
    readonly property real windowWidth: root.parent ? root.parent.width : 408
    readonly property real windowHeight: root.parent ? root.parent.height : 640

    shown: true
    wantedWidth: Math.max(280, Math.min(360, root.windowWidth - 48)) + 40
    onDismissed: root.shown = false

    Item {
        implicitHeight: Math.max(280, Math.min(420, root.windowHeight * 0.6)) + 40 + header.height

        // The icon dialog the rows open sits over the whole window, above this one.
        TagIconPickerDialog {
            parent: root.parent
            width: parent ? parent.width : 0
            height: parent ? parent.height : 0
        }

        Item {
            id: header
            x: 20
            y: 14
            width: parent.width - 40
            height: 36
            UiIcon {
                id: titleIcon
                anchors.verticalCenter: parent.verticalCenter
                glyph: "\ue17f" // tag
                size: 18
                color: Theme.primaryAccent
            }
            Text {
                objectName: "tagPickerTitle"
                anchors.left: titleIcon.right
                anchors.leftMargin: 10
                anchors.right: closeButton.left
                anchors.verticalCenter: parent.verticalCenter
                text: Tr.t("tag_picker_title", Tr.isGerman)
                elide: Text.ElideRight
                font: Theme.styled(Theme.titleMedium, { weight: 600 })
                color: Theme.textPrimary
            }
            UiHoverIconButton {
                id: closeButton
                objectName: "tagPickerClose"
                anchors.right: parent.right
                anchors.rightMargin: -6
                anchors.verticalCenter: parent.verticalCenter
                icon: "\ue1b2" // x
                size: 18
                padding: 6
                semanticLabel: Tr.t("cancel", Tr.isGerman)
                tapAction: () => root.shown = false
            }
        }

        UiTextInput {
            id: searchField
            objectName: "tagPickerSearch"
            x: 20
            y: header.y + header.height + 8
            width: parent.width - 40
            prefixIcon: "\ue151" // search
            hint: Tr.t("tag_picker_search_hint", Tr.isGerman)
            focus: true
            submitAction: () => root.model.submit()
            Component.onCompleted: searchField.forceActiveFocus()
        }

        ListView {
            id: list
            objectName: "tagPickerList"
            x: 20
            y: searchField.y + searchField.height + 12
            width: parent.width - 40
            height: manage.y - 8 - y
            clip: true
            spacing: 2
            boundsBehavior: Flickable.StopAtBounds
            model: root.model.rows

            delegate: TagPickerRow {
                required property var modelData
                objectName: modelData.isCreate ? "tagPickerCreateRow" : "tagPickerRow_" + modelData.id
                width: list.width
                glyph: modelData.glyph
                label: modelData.label
                selected: modelData.selected
                isCreate: modelData.isCreate
                textColor: modelData.color
                iconColor: modelData.iconColor
                fill: modelData.fill
                weight: modelData.weight
                tapAction: modelData.isCreate ? () => root.model.create() : () => root.model.toggle(modelData.id)
                iconTapAction: modelData.isCreate ? () => root.model.pickNewIcon() : () => root.model.changeIcon(modelData.id)
            }
        }

        Text {
            objectName: "tagPickerEmpty"
            visible: root.model.showEmpty
            x: 28
            y: list.y + 8
            width: parent.width - 56
            wrapMode: Text.WordWrap
            text: Tr.t("tag_picker_empty", Tr.isGerman)
            font: Theme.bodyMedium
            color: Theme.textMuted
        }

        UiHoverSurface {
            id: manage
            objectName: "tagPickerManage"
            x: 14
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 14
            height: 32
            horizontalPadding: 8
            tapAction: () => root.model.manage()

            Row {
                spacing: 6
                UiIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: "\ue154" // settings
                    size: 14
                    color: Theme.textMuted
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: Tr.t("tag_manage", Tr.isGerman)
                    font: Theme.bodySmall
                    color: Theme.textMuted
                }
            }
        }
    }
}
