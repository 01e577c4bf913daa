import QtQuick
import Kirt

// A fill whose corners are rounded only on the chosen sides: the part of a split button that
// shares the button's outer corners, without a mask over the whole button.
Item {
    id: root

    property color color: "transparent"
    property real radius: Theme.radiusControl
    property bool roundLeft: true
    property bool roundRight: true

    clip: true

    Rectangle {
        x: root.roundLeft ? 0 : -root.radius
        width: root.width + (root.roundLeft ? 0 : root.radius) + (root.roundRight ? 0 : root.radius)
        height: root.height
        radius: root.radius
        color: root.color
    }
}
