import QtQuick
import Kirt

// An inert divider line between entries of a chrome drop-down.
Item {
    id: root

    property real lineWidth: 1
    property color color: Theme.divider

    width: parent ? parent.width : 0
    implicitHeight: 16

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        x: 12
        width: parent.width - 24
        height: root.lineWidth
        color: root.color
    }
}
