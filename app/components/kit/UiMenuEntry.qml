import QtQuick
import QtQuick.Controls.Basic
import Kirt

// One entry of the popup menu: a hover fill inset from the card's edges, shown for the mouse
// and for the keys alike.
AbstractButton {
    id: root

    property real sideInset: 12
    default property alias content: holder.data

    width: parent ? parent.width : implicitWidth
    implicitWidth: holder.childrenRect.width + 2 * root.sideInset
    leftPadding: root.sideInset
    rightPadding: root.sideInset
    topPadding: 0
    bottomPadding: 0
    hoverEnabled: true
    focusPolicy: Qt.TabFocus

    background: Rectangle {
        x: 4
        width: root.width - 8
        height: root.height
        radius: Theme.radiusControl
        color: root.pressed ? Theme.selectedFill : root.hovered || root.visualFocus ? Theme.hoverFill : "transparent"
    }

    contentItem: Item {
        id: holder
    }

    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
