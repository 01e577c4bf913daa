import QtQuick
import QtQuick.Layouts
import Kirt

// The "email" settings page: the integration card with "Sync all", then the connected
// mailboxes (the Microsoft 365 one first) with their sync, edit and remove buttons and the
// workspaces that show each; with none, an empty state. New and edited accounts open the
// account window; a removal asks first.
ColumnLayout {
    id: root

    spacing: 16

    SettingsEmailSectionModel {
        id: email
        objectName: "emailPageModel"
    }

    SettingsCardFrame {
        objectName: "emailIntegrationCard"
        Layout.fillWidth: true
        icon: "\ue10f" // mail
        title: email.texts.settings_email_email_integration ?? ""
        trailing: email.canSyncAll ? syncAllButton : null

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            UiIcon {
                glyph: "\ue1ff" // shield-check
                size: 16
                color: Theme.success
            }
            Text {
                objectName: "emailSecured"
                Layout.fillWidth: true
                text: email.texts.settings_email_passwords_tokens_secured_aes ?? ""
                wrapMode: Text.Wrap
                font: Theme.bodySmall
                color: Theme.success
            }
        }
    }

    Component {
        id: syncAllButton
        UiOutlinedButton {
            objectName: "emailSyncAll"
            label: email.syncAllLabel
            leadingIcon: "\ue145" // refresh-cw
            color: email.primaryColor
            enabled: !email.syncingAll
            spinning: email.syncingAll
            tapAction: () => email.syncAll()
        }
    }

    SettingsCardFrame {
        objectName: "emailAccountsCard"
        Layout.fillWidth: true
        icon: "\ue0f7" // inbox
        title: email.accountsTitle

        Flow {
            Layout.fillWidth: true
            spacing: 8
            UiFilledButton {
                objectName: "emailConnectM365"
                visible: email.showM365Connect
                label: email.texts.settings_email_m365_connect ?? ""
                leadingIcon: "\ue13d" // plus
                fillColor: email.m365Color
                textColor: "white"
                tapAction: () => email.connectM365()
            }
            UiFilledButton {
                objectName: "emailAddAccount"
                label: email.texts.settings_email_imap_account ?? ""
                leadingIcon: "\ue13d" // plus
                fillColor: email.primaryColor
                textColor: email.onPrimaryColor
                tapAction: () => AccountWindows.openEmailAccount(root, "")
            }
        }

        SettingsM365MailCard {
            objectName: "m365MailCard"
            Layout.fillWidth: true
            visible: email.hasM365
        }

        Repeater {
            model: email.rows

            SettingsAccountRow {
                id: accountRow
                required property var modelData
                required property int index

                objectName: "mailRow_" + accountRow.index
                Layout.fillWidth: true
                accountColor: accountRow.modelData.color
                title: accountRow.modelData.title
                badge: accountRow.modelData.badge
                subtitle: accountRow.modelData.subtitle
                syncLine: accountRow.modelData.syncLine
                hasError: accountRow.modelData.hasError
                errorBadge: email.texts.settings_calendars_sync_error ?? ""
                errorLine: accountRow.modelData.errorLine
                details: accountRow.modelData.hasId ? mailChips : null

                Component {
                    id: mailChips
                    AccountWorkspaceChips {
                        accountKind: "email"
                        accountId: accountRow.modelData.id
                    }
                }

                Item {
                    width: 34
                    height: 34
                    UiGhostIconButton {
                        objectName: "mailSync"
                        anchors.fill: parent
                        icon: accountRow.modelData.isSyncing ? "" : "\ue145" // refresh-cw
                        color: email.primaryColor
                        tooltip: email.texts.settings_email_sync_mailbox ?? ""
                        pressAction: accountRow.modelData.isSyncing ? null : () => email.syncAccount(accountRow.modelData.id)
                    }
                    AuthSpinner {
                        objectName: "mailSyncSpinner"
                        anchors.centerIn: parent
                        visible: accountRow.modelData.isSyncing
                        size: 16
                        color: email.primaryColor
                    }
                }
                UiGhostIconButton {
                    objectName: "mailEdit"
                    icon: "\ue1f9" // pencil
                    color: Theme.textMuted
                    tooltip: email.texts.detail_comments_edit ?? ""
                    pressAction: () => AccountWindows.openEmailAccount(root, accountRow.modelData.id)
                }
                UiGhostIconButton {
                    objectName: "mailRemove"
                    icon: "\ue18e" // trash-2
                    color: Theme.danger
                    tooltip: email.texts.settings_calendars_delete ?? ""
                    pressAction: () => email.askRemoval(accountRow.modelData.id)
                }
            }
        }

        ColumnLayout {
            objectName: "emailEmpty"
            Layout.fillWidth: true
            visible: email.showEmpty
            spacing: 6
            UiIcon {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 12
                glyph: "\ue10f" // mail
                size: 40
                color: Theme.textMuted
            }
            Text {
                objectName: "emailEmptyTitle"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: email.texts.settings_email_email_account_connected_yet ?? ""
                wrapMode: Text.Wrap
                font: Theme.styled(Theme.bodyMedium, { weight: 600 })
                color: Theme.textPrimary
            }
            Text {
                Layout.fillWidth: true
                Layout.bottomMargin: 12
                horizontalAlignment: Text.AlignHCenter
                text: email.texts.settings_email_click_add_account_connect ?? ""
                wrapMode: Text.Wrap
                font: Theme.bodySmall
                color: Theme.textMuted
            }
        }
    }

    Loader {
        objectName: "emailRemoval"
        active: email.removalOpen
        sourceComponent: SettingsRemoveAccountDialog {
            title: email.texts.settings_email_disconnect_email_account ?? ""
            text: email.removalText
            confirmLabel: email.texts.settings_calendars_delete ?? ""
            onAnswered: (remove) => email.answerRemoval(remove)
        }
    }
}
