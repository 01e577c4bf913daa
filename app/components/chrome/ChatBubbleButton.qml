import QtQuick
import Qt5Compat.GraphicalEffects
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
        layer.enabled: true
        layer.effect: DropShadow {
            color: Theme.overlayShadow.color
            verticalOffset: Theme.overlayShadow.offsetY
            radius: Theme.overlayShadow.blur
            samples: 2 * Theme.overlayShadow.blur + 1
            transparentBorder: true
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
