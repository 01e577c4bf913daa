import QtQuick
import QtQuick.Shapes
import Kirt

// The one star glyph of the app, drawn rather than taken from a font so that it is the same
// filled five-pointed star on tiles and in the panel, in any font: filled for a given star,
// outlined for one that is not.
Item {
    id: root

    property real size: 12
    property color color: Theme.textPrimary
    property bool filled: true

    // Ten corners, outer and inner by turns, starting at the top point.
    readonly property var corners: {
        const result = [];
        const outer = root.size * 0.5;
        const inner = outer * 0.45;
        const cx = root.size / 2;
        const cy = root.size * 0.53;
        for (let i = 0; i <= 10; ++i) {
            const angle = -Math.PI / 2 + i * Math.PI / 5;
            const radius = i % 2 === 0 ? outer : inner;
            result.push(Qt.point(cx + radius * Math.cos(angle), cy + radius * Math.sin(angle)));
        }
        return result;
    }

    implicitWidth: root.size
    implicitHeight: root.size

    Shape {
        anchors.fill: parent
        layer.enabled: true
        layer.samples: 4
        ShapePath {
            fillColor: root.filled ? root.color : "transparent"
            strokeColor: root.filled ? "transparent" : root.color
            strokeWidth: Math.max(1, root.size / 14)
            joinStyle: ShapePath.RoundJoin
            PathPolyline { path: root.corners }
        }
    }
}
