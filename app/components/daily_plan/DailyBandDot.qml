import QtQuick
import Kirt

// A round marker of the band, centred in a box 40 px high: filled or hollow, and ringed in the
// page colour for the row of the present.
Item {
    id: root

    property color color: Theme.textMuted
    property real size: 10
    property bool filled: false
    property bool ringed: false

    implicitWidth: 40
    implicitHeight: 40

    Rectangle {
        id: dot
        objectName: "dot"
        anchors.centerIn: parent
        width: root.size
        height: root.size
        radius: root.size / 2
        color: root.filled ? root.color : Theme.page
        border.width: root.ringed ? 3 : 2
        border.color: root.ringed ? Theme.page : root.color
    }
}
