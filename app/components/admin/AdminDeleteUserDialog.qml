import QtQuick
import QtQuick.Controls.Basic
import Kirt

// Deletes an account or a demo user for good; the confirm button is the confirmation.
// `result` is true once it is deleted; a failure stays in the frame and the buttons come back.
AdminDialogFrame {
    id: root

    property AdminDashboardModel dashboard: null
    property string userId
    // The address, or a guest's short name.
    property string target
    property bool result: false
    readonly property alias model: remove

    frameWidth: 440
    title: Tr.t("admin_delete_confirm_title", Tr.isGerman)
    error: remove.error
    closeAction: () => remove.cancel()
    onClosed: remove.markClosed()
    onOpened: confirmButton.forceActiveFocus()
    leading: AdminDangerBadge { glyph: "\ue193" } // triangle_alert

    property AdminDeleteUserModel _remove: AdminDeleteUserModel {
        id: remove
        objectName: "deleteUserModel"
        dashboard: root.dashboard
        userId: root.userId
        target: root.target
        onFinished: (result) => { root.result = result; root.close(); }
    }

    Text {
        objectName: "deleteMessage"
        width: parent ? parent.width : 0
        text: Tr.t("admin_delete_confirm_message", Tr.isGerman, { email: root.target })
        wrapMode: Text.Wrap
        font: Theme.bodyMedium
        color: Theme.textPrimary
    }

    actions: [
        UiTextButton {
            objectName: "cancel"
            enabled: !remove.busy
            label: Tr.t("cancel", Tr.isGerman)
            color: Theme.textMuted
            tapAction: () => remove.cancel()
        },
        UiFilledButton {
            id: confirmButton
            objectName: "confirm"
            enabled: !remove.busy
            busy: remove.busy
            spinning: remove.busy
            fillColor: Theme.danger
            label: remove.busy ? "" : Tr.t("admin_delete_user", Tr.isGerman)
            tapAction: () => remove.submit()
        }
    ]
}
