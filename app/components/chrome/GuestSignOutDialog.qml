import QtQuick
import QtQuick.Controls.Basic
import Kirt

// Asks a guest before signing out, since a guest cannot sign back in. Closing it in any other
// way than the leave button answers no.
UiDialogHost {
    id: root

    signal answered(bool leave)

    property bool _leave: false

    // The texts wrap at a fixed measure rather than at the popup's width, which moves while the
    // popup lays itself out and would feed back into the wrapped height.
    readonly property int _measure: 320

    anchors.centerIn: parent
    padding: 20
    width: root._measure + root.leftPadding + root.rightPadding
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onOpened: root._leave = false
    onClosed: root.answered(root._leave)

    background: Rectangle {
        color: Theme.card
        radius: Theme.radiusModal
        border.width: 1
        border.color: Theme.divider
    }

    contentItem: Column {
        spacing: 12

        Text {
            width: root._measure
            text: Tr.t("guest_sign_out_title", Tr.isGerman)
            wrapMode: Text.WordWrap
            font: Theme.titleMedium
            color: Theme.textPrimary
        }
        Text {
            width: root._measure
            text: Tr.t("guest_sign_out_body", Tr.isGerman)
            wrapMode: Text.WordWrap
            font: Theme.labelMedium
            color: Theme.textMuted
        }
        Row {
            anchors.right: parent.right
            spacing: 8

            UiPillButton {
                objectName: "guestStay"
                label: Tr.t("guest_sign_out_cancel", Tr.isGerman)
                tapAction: () => root.close()
            }
            UiFilledButton {
                objectName: "guestLeave"
                horizontalPadding: 14
                label: Tr.t("guest_sign_out_confirm", Tr.isGerman)
                fillColor: Theme.danger
                textColor: "white"
                tapAction: () => {
                    root._leave = true;
                    root.close();
                }
            }
        }
    }
}
