import QtQuick
import QtQuick.Controls.Basic
import Kirt

// Asks whether to send the confirmation mail to `email` again. It sends nothing itself: the
// console sends when `result` is true.
AdminDialogFrame {
    id: root

    property string email
    property bool result: false

    frameWidth: 440
    title: Tr.t("admin_resend_confirmation_title", Tr.isGerman)
    onOpened: confirmButton.forceActiveFocus()
    leading: AdminDangerBadge {
        glyph: "\ue149" // rotate_cw
        tint: Theme.warning
    }

    Text {
        objectName: "resendMessage"
        width: parent ? parent.width : 0
        text: Tr.t("admin_resend_confirmation_message", Tr.isGerman, { email: root.email })
        wrapMode: Text.Wrap
        font: Theme.bodyMedium
        color: Theme.textPrimary
    }

    actions: [
        UiTextButton {
            objectName: "cancel"
            label: Tr.t("cancel", Tr.isGerman)
            color: Theme.textMuted
            tapAction: () => root.close()
        },
        UiFilledButton {
            id: confirmButton
            objectName: "confirm"
            fillColor: Theme.warning
            textColor: Theme.onPrimaryButton
            label: Tr.t("admin_resend_confirmation", Tr.isGerman)
            tapAction: () => { root.result = true; root.close(); }
        }
    ]
}
