import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kirt

// The text-message page: the user's mobile number confirmed by a code sent to it, then the
// linked number with the service's number to text tasks to, and the workspace that takes them.
Item {
    id: root

    implicitHeight: card.implicitHeight

    SettingsInboundSmsModel {
        id: sms
        objectName: "smsModel"
        onPhoneChanged: if (phoneField.text !== sms.phone) phoneField.text = sms.phone
        onCodeChanged: if (codeField.text !== sms.code) codeField.text = sms.code
    }

    Component.onCompleted: sms.viewShown(root)

    SettingsCardFrame {
        id: card
        objectName: "smsCard"
        width: root.width
        icon: "\ue117" // message-square
        title: Tr.t("inbound_sms_title", Tr.isGerman)

        Text {
            objectName: "smsDesc"
            Layout.fillWidth: true
            text: Tr.t("inbound_sms_desc", Tr.isGerman)
            wrapMode: Text.Wrap
            font: Theme.bodySmall
            color: Theme.textMuted
        }

        Text {
            objectName: "smsConfirmHint"
            Layout.fillWidth: true
            visible: !sms.linked
            text: Tr.t("inbound_sms_confirm_hint", Tr.isGerman)
            wrapMode: Text.Wrap
            font: Theme.bodySmall
            color: Theme.textMuted
        }

        ColumnLayout {
            objectName: "smsLinkedRows"
            Layout.fillWidth: true
            visible: sms.linked
            spacing: 4

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                UiIcon {
                    glyph: "\ue07c" // circle-check-big
                    size: 16
                    color: Theme.success
                }
                Text {
                    objectName: "smsLinked"
                    Layout.fillWidth: true
                    text: sms.linkedText
                    wrapMode: Text.Wrap
                    font: Theme.styled(Theme.bodyMedium, { weight: 600 })
                    color: Theme.textPrimary
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Text {
                    text: Tr.t("inbound_sms_number_label", Tr.isGerman)
                    font: Theme.bodySmall
                    color: Theme.textMuted
                }
                TextEdit {
                    objectName: "smsServiceNumber"
                    text: sms.serviceNumber
                    readOnly: true
                    selectByMouse: true
                    font: Theme.styled(Theme.bodyMedium, { weight: 600 })
                    color: Theme.textPrimary
                    selectionColor: Theme.alpha(Theme.primaryAccent, 0.35)
                    selectedTextColor: Theme.textPrimary
                }
                UiGhostIconButton {
                    objectName: "smsCopyNumber"
                    icon: "\ue09e" // copy
                    tooltip: Tr.t("inbound_shortcut_copy", Tr.isGerman)
                    color: Theme.textMuted
                    pressAction: () => sms.copyNumber()
                }
                Item { Layout.fillWidth: true }
            }
        }

        // Close under the linked rows; the card's own gap under the text otherwise.
        InboundWorkspacePicker {
            objectName: "smsWorkspace"
            Layout.fillWidth: true
            Layout.topMargin: sms.linked ? -8 : 0
            enabled: !sms.busy
            workspaceId: sms.workspaceId
            changeAction: id => sms.setWorkspace(id)
        }

        UiTextInput {
            id: phoneField
            objectName: "smsPhone"
            visible: !sms.linked
            Layout.fillWidth: true
            Layout.maximumWidth: 320
            hint: Tr.t("inbound_sms_phone_hint", Tr.isGerman)
            prefixIcon: "\ue117" // message-square
            inputMethodHints: Qt.ImhDialableCharactersOnly
            enabled: !sms.busy
            onTextChanged: sms.phone = text
            submitAction: () => sms.sendCode()
        }

        MfaCodeField {
            id: codeField
            objectName: "smsCode"
            visible: sms.codePending
            Layout.fillWidth: true
            Layout.maximumWidth: 240
            enabled: !sms.busy
            changeAction: () => { sms.code = codeField.text; }
            enterAction: () => sms.confirm()
        }

        Text {
            objectName: "smsStatus"
            Layout.fillWidth: true
            visible: sms.message.length > 0
            text: sms.message
            wrapMode: Text.Wrap
            font: Theme.styled(Theme.bodySmall, { weight: 600 })
            color: sms.messageIsError ? Theme.danger : Theme.success
        }

        Flow {
            objectName: "smsButtons"
            Layout.fillWidth: true
            spacing: 8

            UiFilledButton {
                objectName: "smsConfirm"
                visible: !sms.linked && sms.codePending
                label: Tr.t("inbound_sms_confirm", Tr.isGerman)
                enabled: sms.canConfirm
                tapAction: () => sms.confirm()
            }
            UiOutlinedButton {
                objectName: "smsSend"
                visible: !sms.linked
                label: sms.sendLabel
                enabled: sms.canSend
                tapAction: () => sms.sendCode()
            }
            UiOutlinedButton {
                objectName: "smsUnlink"
                visible: sms.linked
                label: Tr.t("inbound_sms_unlink", Tr.isGerman)
                color: Theme.danger
                enabled: !sms.busy
                tapAction: () => sms.unlink()
            }
            AuthSpinner {
                objectName: "smsSpinner"
                visible: sms.busy
                size: 18
                color: Theme.primaryAccent
            }
        }

        UiCaptureSyntaxSection {
            objectName: "smsSyntax"
            Layout.fillWidth: true
            textMessages: true
        }
    }
}
