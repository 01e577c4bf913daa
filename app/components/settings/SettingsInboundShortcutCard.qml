import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kirt

// The phone shortcut page: personal keys that let a phone shortcut send tasks, the new key shown
// once with its install steps and download, the keys with their last use, and the workspace
// that takes the tasks.
Item {
    id: root

    implicitHeight: card.implicitHeight

    SettingsInboundShortcutModel {
        id: shortcut
        objectName: "shortcutModel"
    }

    Component.onCompleted: shortcut.viewShown(root)

    SettingsCardFrame {
        id: card
        objectName: "shortcutCard"
        width: root.width
        icon: "\ue1b4" // zap
        title: Tr.t("inbound_shortcut_title", Tr.isGerman)

        Text {
            objectName: "shortcutDesc"
            Layout.fillWidth: true
            text: Tr.t("inbound_shortcut_desc", Tr.isGerman)
            wrapMode: Text.Wrap
            font: Theme.bodySmall
            color: Theme.textMuted
        }

        InboundWorkspacePicker {
            objectName: "shortcutWorkspace"
            Layout.fillWidth: true
            workspaceId: shortcut.workspaceId
            changeAction: id => shortcut.setWorkspace(id)
        }

        // The new key: shown only now, never again.
        Rectangle {
            objectName: "newKeyBlock"
            Layout.fillWidth: true
            visible: shortcut.showNewKey
            implicitHeight: newKeyColumn.implicitHeight + 24
            radius: Theme.radiusControl
            color: Theme.alpha(Theme.warning, 0.08)
            border.width: 1
            border.color: Theme.alpha(Theme.warning, 0.4)

            ColumnLayout {
                id: newKeyColumn
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 10

                Text {
                    objectName: "newKeyHint"
                    Layout.fillWidth: true
                    text: Tr.t("inbound_shortcut_new_hint", Tr.isGerman)
                    wrapMode: Text.Wrap
                    font: Theme.styled(Theme.bodySmall, { weight: 600 })
                    color: Theme.warningText
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8

                    TextEdit {
                        objectName: "newKeyText"
                        Layout.fillWidth: true
                        text: shortcut.newKey
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.WrapAnywhere
                        font: Theme.styled(Theme.bodyMedium, { weight: 600 })
                        color: Theme.textPrimary
                        selectionColor: Theme.alpha(Theme.primaryAccent, 0.35)
                        selectedTextColor: Theme.textPrimary
                    }
                    UiTextButton {
                        objectName: "newKeyCopy"
                        label: shortcut.copyLabel
                        leadingIcon: shortcut.copied ? "\ue06c" : "\ue09e" // check : copy
                        tapAction: () => shortcut.copyKey()
                    }
                }
                InboundShortcutSteps {
                    objectName: "shortcutSteps"
                    Layout.fillWidth: true
                    textColor: Theme.textSecondary
                }
                UiFilledButton {
                    objectName: "shortcutDownload"
                    label: Tr.t("inbound_shortcut_download", Tr.isGerman)
                    leadingIcon: "\ue0b2" // download
                    tapAction: () => shortcut.openDownload()
                }
            }
        }

        ColumnLayout {
            objectName: "keyRows"
            Layout.fillWidth: true
            visible: shortcut.rows.length > 0
            spacing: 4

            Repeater {
                model: shortcut.rows

                RowLayout {
                    id: keyRow
                    required property var modelData
                    required property int index

                    objectName: "keyRow_" + keyRow.index
                    Layout.fillWidth: true
                    spacing: 8

                    UiIcon {
                        glyph: "\ue0fd" // key
                        size: 14
                        color: Theme.textMuted
                    }
                    Text {
                        objectName: "keyLine"
                        Layout.fillWidth: true
                        text: keyRow.modelData.line
                        elide: Text.ElideRight
                        font: Theme.bodySmall
                        color: Theme.textSecondary
                    }
                    UiTextButton {
                        objectName: "keyRevoke"
                        label: Tr.t("inbound_shortcut_revoke", Tr.isGerman)
                        color: Theme.danger
                        tapAction: () => shortcut.revoke(keyRow.modelData.id)
                    }
                }
            }
        }

        UiOutlinedButton {
            objectName: "shortcutCreate"
            label: Tr.t("inbound_shortcut_create", Tr.isGerman)
            leadingIcon: "\ue0fd" // key
            enabled: shortcut.canCreate
            spinning: shortcut.creating
            tapAction: () => shortcut.create()
        }

        UiCaptureSyntaxSection {
            objectName: "shortcutSyntax"
            Layout.fillWidth: true
            textMessages: false
        }
    }
}
