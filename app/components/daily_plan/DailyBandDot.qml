import QtQuick
import Qt5Compat.GraphicalEffects
import Kirt

// A round marker of the band, centred in a box 40 px high: filled or hollow, and ringed in the
// page colour with the selection ring's glow for the row of the present.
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
        layer.enabled: root.ringed
        layer.effect: DropShadow {
            readonly property var ring: Theme.ringShadow(root.color)
            color: ring.color
            radius: ring.blur
            samples: 2 * ring.blur + 1
            spread: ring.spread > 0 ? Math.min(0.9, ring.spread / Math.max(1, ring.blur)) : 0
            transparentBorder: true
        }
    }
}
