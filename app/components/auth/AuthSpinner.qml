import QtQuick
import QtQuick.Shapes
import Kirt

// A turning three-quarter ring with a 2 px stroke.
Item {
    id: root

    property color color: Theme.textMuted
    property real size: 20

    implicitWidth: root.size
    implicitHeight: root.size

    Shape {
        anchors.fill: parent
        antialiasing: true
        // Multisampled where the renderer needs it; the raster renderer smooths the ring itself.
        layer.enabled: Theme.effects
        layer.samples: 4
        ShapePath {
            strokeColor: root.color
            strokeWidth: 2
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: root.size / 2
                centerY: root.size / 2
                radiusX: root.size / 2 - 1
                radiusY: root.size / 2 - 1
                startAngle: 0
                sweepAngle: 270
            }
        }
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
            running: root.visible
        }
    }
}
