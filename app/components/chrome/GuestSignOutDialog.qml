import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Kirt

// Asks a guest before signing out, since a guest cannot sign back in. Closing it in any other
// way than the leave button answers no.
Popup {
    id: root

    signal answered(bool leave)

    property bool _leave: false

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: 360
    padding: 20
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
            width: parent.width
            text: Tr.t("guest_sign_out_title", Tr.isGerman)
            wrapMode: Text.WordWrap
            font.family: Theme.fontFamily
            font.pixelSize: 16
            font.weight: 600
            color: Theme.textPrimary
        }
        Text {
            width: parent.width
            text: Tr.t("guest_sign_out_body", Tr.isGerman)
            wrapMode: Text.WordWrap
            font.family: Theme.fontFamily
            font.pixelSize: 13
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
            AbstractButton {
                id: leave
                objectName: "guestLeave"
                horizontalPadding: 14
                verticalPadding: 8
                hoverEnabled: true
                onClicked: {
                    root._leave = true;
                    root.close();
                }
                contentItem: Text {
                    text: Tr.t("guest_sign_out_confirm", Tr.isGerman)
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    font.weight: 600
                    color: "white"
                }
                background: Rectangle {
                    radius: Theme.radiusControl
                    color: leave.hovered ? Qt.darker(Theme.danger, 1.1) : Theme.danger
                }
                HoverHandler { cursorShape: Qt.PointingHandCursor }
            }
        }
    }
}
