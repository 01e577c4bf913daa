import QtQuick
import Kirt

// A thin upright line between groups of the note toolbar, with room on each side.
Item {
    id: root

    property color color: Theme.divider

    implicitWidth: 17
    implicitHeight: 18

    Rectangle {
        x: 8
        width: 1
        height: 18
        anchors.verticalCenter: parent.verticalCenter
        color: root.color
    }
}
