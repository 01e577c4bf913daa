import QtQuick
import Kirt

// The floating round button that opens the feedback board's messages, with the dot of unread
// replies at its top right.
Item {
    id: root

    readonly property alias model: bubble

    ChatBubbleModel { id: bubble }

    implicitWidth: button.implicitWidth + 2
    implicitHeight: button.implicitHeight + 2

    Rectangle {
        id: circle
        anchors.fill: parent
        radius: width / 2
        color: Theme.card
        border.width: 1
        border.color: Theme.divider

        UiShadow {
            z: -1
            anchors.fill: parent
            radius: circle.radius
            color: Theme.overlayShadow.color
            offsetY: Theme.overlayShadow.offsetY
            blur: Theme.overlayShadow.blur
        }
    }

    UiHoverIconButton {
        id: button
        objectName: "chatButton"
        anchors.centerIn: parent
        icon: "\ue116"
        size: 20
        padding: 12
        color: Theme.primaryAccent
        semanticLabel: bubble.label
        tapAction: () => bubble.openMessages()
    }

    UserjotUnreadDot {
        objectName: "unreadDot"
        anchors.top: parent.top
        anchors.topMargin: 2
        anchors.right: parent.right
        anchors.rightMargin: 2
        unread: bubble.unread
        dotColor: Theme.primaryAccent
        size: 12
    }
}
