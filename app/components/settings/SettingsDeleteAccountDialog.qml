import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The last question before the account is deleted. A tap beside it does not close it; Cancel
// and Escape answer no. While the deletion runs both buttons wait; a refusal stays in the
// dialog, so the user can try again or cancel.
UiCenteredDialog {
    id: root

    property SettingsAccountModel model: null

    shown: true
    wantedWidth: 460
    closePolicy: root.model && root.model.deleting ? Popup.NoAutoClose : Popup.CloseOnEscape
    // Only Escape closes the host itself; a tap on the barrier leaves it open.
    onDismissed: if (!root.opened && root.model) root.model.cancelDelete()

    Item {
        implicitHeight: column.implicitHeight + 20 + 20 + footer.implicitHeight

        Column {
            id: column
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 10

            Row {
                width: parent.width
                spacing: 10
                Rectangle {
                    id: badge
                    width: 32
                    height: 32
                    radius: 8
                    color: Theme.alpha(Theme.danger, 0.15)
                    UiIcon {
                        anchors.centerIn: parent
                        glyph: "\ue193" // triangle-alert
                        size: 18
                        color: Theme.danger
                    }
                }
                Text {
                    objectName: "deleteTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - badge.width - 10
                    text: Tr.t("settings_account_permanently_delete_account", Tr.isGerman)
                    wrapMode: Text.Wrap
                    font: Theme.styled(Theme.titleMedium, { weight: 600 })
                    color: Theme.textPrimary
                }
            }
            Text {
                objectName: "deleteWarning"
                width: parent.width
                text: Tr.t("settings_account_warning_action_cannot_undone", Tr.isGerman)
                wrapMode: Text.Wrap
                font: Theme.styled(Theme.bodyMedium, { weight: 600 })
                color: Theme.danger
            }
            Text {
                width: parent.width
                text: Tr.t("settings_account_all_data_permanently_irreversibly", Tr.isGerman)
                wrapMode: Text.Wrap
                font: Theme.bodyMedium
                color: Theme.textSecondary
            }
            SettingsResultLine {
                objectName: "deleteError"
                width: parent.width
                message: root.model ? root.model.deleteError : ""
                isError: true
                tone: Theme.danger
            }
        }

        UiDialogFooter {
            id: footer
            objectName: "deleteFooter"
            anchors.bottom: parent.bottom
            width: parent.width
            primaryLabel: Tr.t("settings_account_yes_delete_account_permanently", Tr.isGerman)
            primaryColor: Theme.danger
            busy: root.model ? root.model.deleting : false
            primaryAction: () => { if (root.model) root.model.confirmDelete(); }
            cancelAction: () => { if (root.model) root.model.cancelDelete(); }
        }
    }
}
