import QtQuick
import Kirt

// The screen of "/demo": a small card that shows the guest session being prepared, or why it
// could not start with a retry and a way to the sign-in screen.
Rectangle {
    id: root

    readonly property alias model: guest

    color: Theme.page

    GuestStartModel {
        id: guest
        objectName: "guestStartModel"
    }

    // The start runs once the first frame is up.
    Timer {
        interval: 0
        running: true
        onTriggered: guest.start()
    }

    Rectangle {
        id: card
        objectName: "guestStartCard"
        anchors.centerIn: parent
        width: Math.min(380, root.width - 32)
        height: column.implicitHeight
        radius: 16
        color: Theme.card
        border.width: 1
        border.color: Theme.divider

        Column {
            id: column
            width: parent.width
            padding: 28
            spacing: 16
            readonly property real inner: width - 2 * padding

            KirtMark {
                anchors.horizontalCenter: parent.horizontalCenter
                size: 40
            }
            Text {
                objectName: "guestStartTitle"
                width: column.inner
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: Tr.t(guest.titleKey, Tr.isGerman)
                font: Theme.styled(Theme.bodyLarge, { weight: 600 })
                color: Theme.textPrimary
            }
            AuthSpinner {
                objectName: "guestStartSpinner"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: guest.loading
                size: 22
                color: Theme.primaryAccent
            }
            Text {
                objectName: "guestStartError"
                width: column.inner
                visible: !guest.loading
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                lineHeight: 1.4
                text: guest.errorText
                font: Theme.bodyMedium
                color: Theme.textMuted
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: !guest.loading
                spacing: 8

                DialogTextButton {
                    objectName: "guestStartToSignIn"
                    anchors.verticalCenter: parent.verticalCenter
                    label: Tr.t("guest_start_to_sign_in", Tr.isGerman)
                    textColor: Theme.textPrimary
                    tapAction: () => guest.toSignIn()
                }
                UiFilledButton {
                    objectName: "guestStartRetry"
                    anchors.verticalCenter: parent.verticalCenter
                    label: Tr.t("guest_start_retry", Tr.isGerman)
                    tapAction: () => guest.start()
                }
            }
        }
    }
}
