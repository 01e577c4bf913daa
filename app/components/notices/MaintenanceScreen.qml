import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The full-screen maintenance notice: the operators' picture (or the maintenance badge), the
// title and the formatted message, "Check again" and, for a signed-out visitor, the way to the
// administrators' sign-in.
Rectangle {
    id: root

    property string title
    property string message
    property string imageUrl
    property bool offersRetry: true
    property bool offersAdminSignIn: false

    signal retry()
    signal adminSignIn()

    color: Theme.page

    // Taps and wheel turns end here, never on the screen below.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: (wheel) => wheel.accepted = true
    }

    Flickable {
        id: scroll
        objectName: "maintenanceScroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, content.implicitHeight + 48)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: content
            width: Math.min(520, scroll.width - 48)
            x: Math.round((scroll.width - width) / 2)
            y: Math.max(24, Math.round((scroll.height - implicitHeight) / 2))
            spacing: 20

            Item {
                id: visual
                width: parent.width
                height: picture.status === Image.Ready ? picture.height : badge.height

                Image {
                    id: picture
                    objectName: "maintenanceImage"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(parent.width, sourceSize.width > 0 ? sourceSize.width * Math.min(1, 280 / Math.max(1, sourceSize.height)) : parent.width)
                    height: sourceSize.height > 0 ? width * sourceSize.height / Math.max(1, sourceSize.width) : 0
                    source: root.imageUrl
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                    visible: status === Image.Ready
                    layer.enabled: Theme.effects && visible
                    layer.effect: roundedMask
                }
                Component {
                    id: roundedMask
                    UiModalCardMask {}
                }

                // Stands in for a missing picture and for one that cannot be loaded.
                Rectangle {
                    id: badge
                    objectName: "maintenanceBadge"
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: picture.status !== Image.Ready
                    width: 72
                    height: 72
                    radius: 36
                    color: Theme.alpha(Theme.primaryAccent, 0.12)
                    UiIcon {
                        anchors.centerIn: parent
                        glyph: "\ue3b4" // construction
                        size: 36
                        color: Theme.primaryAccent
                    }
                }
            }

            Text {
                objectName: "maintenanceTitle"
                width: parent.width
                text: root.title
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                lineHeight: 1.25
                font: Theme.styled(Theme.headlineLarge, { weight: 600 })
                color: Theme.textPrimary
            }

            UiFormattedText {
                objectName: "maintenanceMessage"
                width: parent.width
                text: root.message
                baseSize: 15
            }

            UiOutlinedButton {
                objectName: "maintenanceRetry"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: root.offersRetry
                leadingIcon: "\ue145" // refresh-cw
                label: Tr.t("maintenance_retry", Tr.isGerman)
                tapAction: () => root.retry()
            }

            DialogTextButton {
                objectName: "maintenanceAdminSignIn"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: root.offersAdminSignIn
                label: Tr.t("maintenance_admin_sign_in", Tr.isGerman)
                textColor: Theme.textMuted
                tapAction: () => root.adminSignIn()
            }
        }
    }
}
