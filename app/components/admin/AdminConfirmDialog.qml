import QtQuick
import QtQuick.Controls.Basic
import Kirt

// A yes-or-no question of the console whose yes runs `action` and waits for it. `result` is
// true once the action succeeded; a failure stays in the frame and the buttons come back.
AdminDialogFrame {
    id: root

    property AdminDashboardModel dashboard: null
    property string message
    property string confirmLabel
    property AdminDialogAction action: null
    property bool result: false
    readonly property alias model: confirm

    frameWidth: 440
    error: confirm.error
    closeAction: () => confirm.cancel()
    onClosed: confirm.markClosed()
    onOpened: confirmButton.forceActiveFocus()
    leading: AdminDangerBadge { glyph: "\ue193" } // triangle_alert

    property AdminConfirmModel _confirm: AdminConfirmModel {
        id: confirm
        objectName: "confirmModel"
        dashboard: root.dashboard
        action: root.action
        onFinished: (result) => { root.result = result; root.close(); }
    }

    Text {
        objectName: "confirmMessage"
        width: parent ? parent.width : 0
        text: root.message
        wrapMode: Text.Wrap
        font: Theme.bodyMedium
        color: Theme.textPrimary
    }

    actions: [
        UiTextButton {
            objectName: "cancel"
            enabled: !confirm.busy
            label: Tr.t("cancel", Tr.isGerman)
            color: Theme.textMuted
            tapAction: () => confirm.cancel()
        },
        UiFilledButton {
            id: confirmButton
            objectName: "confirm"
            enabled: !confirm.busy
            busy: confirm.busy
            spinning: confirm.busy
            fillColor: Theme.danger
            label: confirm.busy ? "" : root.confirmLabel
            tapAction: () => confirm.submit()
        }
    ]
}
