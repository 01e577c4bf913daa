import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kirt

// The assistants page: the address an assistant connects to, and every assistant the user let
// in, with the permission to create and change tasks and the way to cut it off.
Item {
    id: root

    implicitHeight: card.implicitHeight

    SettingsAssistantsModel {
        id: assistants
        objectName: "assistantsModel"
    }

    Component.onCompleted: assistants.viewShown(root)

    SettingsCardFrame {
        id: card
        objectName: "assistantsCard"
        width: root.width
        icon: "\ue102" // link
        title: Tr.t("settings_nav_assistants", Tr.isGerman)

        Text {
            objectName: "assistantsIntro"
            Layout.fillWidth: true
            text: Tr.t("assistants_intro", Tr.isGerman)
            wrapMode: Text.Wrap
            font: Theme.bodySmall
            color: Theme.textMuted
        }

        Text {
            Layout.fillWidth: true
            text: Tr.t("assistants_address_label", Tr.isGerman)
            font: Theme.styled(Theme.labelMedium, { weight: 600 })
            color: Theme.textSecondary
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: -6
            spacing: 8

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: endpointText.implicitHeight + 16
                radius: Theme.radiusControl
                color: Theme.page
                border.width: 1
                border.color: Theme.divider

                TextEdit {
                    id: endpointText
                    objectName: "assistantsEndpoint"
                    x: 10
                    y: 8
                    width: parent.width - 20
                    text: assistants.endpoint
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.WrapAnywhere
                    font: Theme.bodyMedium
                    color: Theme.textPrimary
                    selectionColor: Theme.alpha(Theme.primaryAccent, 0.35)
                    selectedTextColor: Theme.textPrimary
                }
            }
            UiTextButton {
                objectName: "assistantsCopy"
                label: assistants.copyLabel
                leadingIcon: assistants.copied ? "\ue06c" : "\ue09e" // check : copy
                tapAction: () => assistants.copy()
            }
        }

        Text {
            Layout.fillWidth: true
            Layout.topMargin: 4
            text: Tr.t("assistants_connected", Tr.isGerman)
            font: Theme.styled(Theme.labelMedium, { weight: 600 })
            color: Theme.textSecondary
        }
        Text {
            objectName: "assistantsNone"
            Layout.fillWidth: true
            visible: assistants.showNone
            text: Tr.t("assistants_none", Tr.isGerman)
            wrapMode: Text.Wrap
            font: Theme.styled(Theme.bodySmall, { italic: true })
            color: Theme.textMuted
        }

        Repeater {
            model: assistants.rows

            Rectangle {
                id: block
                required property var modelData
                required property int index

                objectName: "assistant_" + block.index
                Layout.fillWidth: true
                implicitHeight: blockColumn.implicitHeight + 24
                radius: Theme.radiusControl
                color: "transparent"
                border.width: 1
                border.color: Theme.divider

                ColumnLayout {
                    id: blockColumn
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 6

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8

                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Text {
                                objectName: "assistantName"
                                Layout.fillWidth: true
                                text: block.modelData.name
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font: Theme.styled(Theme.bodyMedium, { weight: 600 })
                                color: Theme.textPrimary
                            }
                            Text {
                                objectName: "assistantLine"
                                Layout.fillWidth: true
                                text: block.modelData.line
                                elide: Text.ElideRight
                                font: Theme.bodySmall
                                color: Theme.textMuted
                            }
                        }
                        UiTextButton {
                            objectName: "assistantDisconnect"
                            label: Tr.t("assistants_disconnect", Tr.isGerman)
                            color: Theme.danger
                            enabled: !assistants.busy
                            tapAction: () => assistants.disconnectClient(block.modelData.clientId)
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 10

                        UiSwitch {
                            id: writeSwitch
                            objectName: "assistantWrite"
                            enabled: !assistants.busy
                            opacity: enabled ? 1 : 0.5
                            checked: block.modelData.canWrite
                            Accessible.role: Accessible.CheckBox
                            Accessible.name: Tr.t("oauth_consent_can_write", Tr.isGerman)
                            Accessible.checked: block.modelData.canWrite
                            Keys.onReturnPressed: assistants.setCanWrite(block.modelData.clientId, !block.modelData.canWrite)
                            Keys.onEnterPressed: assistants.setCanWrite(block.modelData.clientId, !block.modelData.canWrite)
                            onToggled: value => assistants.setCanWrite(block.modelData.clientId, value)
                        }
                        Text {
                            Layout.fillWidth: true
                            text: Tr.t("oauth_consent_can_write", Tr.isGerman)
                            wrapMode: Text.Wrap
                            font: Theme.bodySmall
                            color: Theme.textPrimary
                        }
                    }
                }
            }
        }
    }
}
