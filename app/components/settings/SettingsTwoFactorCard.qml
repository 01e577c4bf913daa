import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kirt

// Two-factor sign-in on the account page: set up with a QR code or the key typed by hand,
// confirmed with a code from the authenticator app, and turned off after a question.
Item {
    id: root

    implicitHeight: card.implicitHeight

    SettingsTwoFactorModel {
        id: mfa
        objectName: "twoFactorModel"
        onCodeChanged: if (codeField.text !== mfa.code) codeField.text = mfa.code
    }

    SettingsCardFrame {
        id: card
        objectName: "twoFactorFrame"
        width: root.width
        icon: "\ue158" // shield
        title: Tr.t("mfa_card_title", Tr.isGerman)
        trailing: Component {
            Rectangle {
                objectName: "twoFactorPill"
                readonly property color tone: mfa.isOn ? Theme.success : Theme.textMuted
                implicitWidth: pillText.implicitWidth + 20
                implicitHeight: pillText.implicitHeight + 6
                radius: height / 2
                color: Theme.alpha(tone, Theme.isDarkMode ? 0.18 : 0.12)

                Text {
                    id: pillText
                    objectName: "twoFactorStatus"
                    anchors.centerIn: parent
                    text: mfa.statusText
                    font: Theme.styled(Theme.labelSmall, { weight: 600 })
                    color: parent.tone
                }
            }
        }

        Text {
            objectName: "twoFactorDesc"
            Layout.fillWidth: true
            text: mfa.description
            wrapMode: Text.Wrap
            font: Theme.bodySmall
            color: Theme.textMuted
        }

        ColumnLayout {
            objectName: "twoFactorSetup"
            Layout.fillWidth: true
            visible: mfa.settingUp
            spacing: 12

            Text {
                Layout.fillWidth: true
                text: Tr.t("mfa_setup_step_scan", Tr.isGerman)
                wrapMode: Text.Wrap
                font: Theme.styled(Theme.bodyMedium, { weight: 600 })
                color: Theme.textPrimary
            }
            UiQrCode {
                objectName: "twoFactorQr"
                side: 180
                text: mfa.otpauthUri
                border.width: 1
                border.color: Theme.divider
            }
            Text {
                Layout.fillWidth: true
                text: Tr.t("mfa_setup_manual_key", Tr.isGerman)
                wrapMode: Text.Wrap
                font: Theme.bodySmall
                color: Theme.textMuted
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: -6
                spacing: 8

                TextEdit {
                    objectName: "twoFactorSecret"
                    Layout.fillWidth: true
                    text: mfa.secretText
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.Wrap
                    font: Theme.styled(Theme.bodyMedium, { weight: 600, letterSpacing: 1 })
                    color: Theme.textPrimary
                    selectionColor: Theme.alpha(Theme.primaryAccent, 0.35)
                    selectedTextColor: Theme.textPrimary
                }
                UiGhostIconButton {
                    objectName: "twoFactorCopy"
                    icon: "\ue09e" // copy
                    tooltip: Tr.t("mfa_setup_copy_key", Tr.isGerman)
                    color: Theme.textMuted
                    pressAction: () => mfa.copyKey()
                }
            }
            Text {
                Layout.fillWidth: true
                text: Tr.t("mfa_setup_step_code", Tr.isGerman)
                wrapMode: Text.Wrap
                font: Theme.styled(Theme.bodyMedium, { weight: 600 })
                color: Theme.textPrimary
            }
            MfaCodeField {
                id: codeField
                objectName: "twoFactorCode"
                Layout.preferredWidth: 220
                enabled: !mfa.busy
                changeAction: () => { mfa.code = codeField.text; }
                enterAction: () => mfa.confirm()
            }
            Text {
                objectName: "twoFactorOtherSessions"
                Layout.fillWidth: true
                text: Tr.t("mfa_setup_other_sessions", Tr.isGerman)
                wrapMode: Text.Wrap
                font: Theme.bodySmall
                color: Theme.textMuted
            }
        }

        SettingsResultLine {
            objectName: "twoFactorMessage"
            Layout.fillWidth: true
            message: mfa.message
            isError: mfa.messageIsError
            tone: mfa.messageIsError ? Theme.danger : Theme.success
        }

        RowLayout {
            objectName: "twoFactorButtons"
            Layout.fillWidth: true
            spacing: 8

            UiFilledButton {
                objectName: "twoFactorEnable"
                visible: !mfa.settingUp && !mfa.isOn
                label: Tr.t("mfa_card_enable", Tr.isGerman)
                leadingIcon: "\ue1ff" // shield-check
                enabled: !mfa.busy
                tapAction: () => mfa.start()
            }
            UiOutlinedButton {
                objectName: "twoFactorDisable"
                visible: !mfa.settingUp && mfa.isOn
                label: Tr.t("mfa_card_disable", Tr.isGerman)
                leadingIcon: "\ue15a" // shield-off
                color: Theme.danger
                enabled: !mfa.busy
                tapAction: () => mfa.askDisable()
            }
            UiFilledButton {
                objectName: "twoFactorConfirm"
                visible: mfa.settingUp
                label: Tr.t("mfa_setup_confirm", Tr.isGerman)
                enabled: mfa.canConfirm
                tapAction: () => mfa.confirm()
            }
            UiTextButton {
                objectName: "twoFactorCancel"
                visible: mfa.settingUp
                label: Tr.t("cancel", Tr.isGerman)
                color: Theme.textSecondary
                enabled: !mfa.busy
                tapAction: () => mfa.cancel()
            }
            AuthSpinner {
                objectName: "twoFactorSpinner"
                visible: mfa.busy
                size: 16
                color: Theme.primaryAccent
            }
            Item { Layout.fillWidth: true }
        }
    }

    // Takes no room: the question opens over the whole window.
    Loader {
        objectName: "twoFactorDisableDialog"
        active: mfa.disableDialogOpen
        sourceComponent: SettingsConfirmDialog {
            icon: "\ue15a" // shield-off
            title: Tr.t("mfa_disable_title", Tr.isGerman)
            bodyText: Tr.t("mfa_disable_body", Tr.isGerman)
            confirmLabel: Tr.t("mfa_card_disable", Tr.isGerman)
            confirmAction: () => mfa.confirmDisable()
            cancelAction: () => mfa.closeDisableDialog()
        }
    }
}
