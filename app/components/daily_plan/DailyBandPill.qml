import QtQuick
import QtQuick.Shapes
import Kirt

// The vertical pill of a band row's marker column, with its own radius at the top and at the
// bottom, so that the pieces of a split task read as one bar broken by what lies between them.
Shape {
    id: root

    property color fillColor: Theme.hoverFill
    property color borderColor: "transparent"
    property real borderWidth: 0
    property real topRadius: 16
    property real bottomRadius: 16

    readonly property real _inset: root.borderWidth / 2
    readonly property real _top: Math.min(root.topRadius, root.width / 2, root.height / 2)
    readonly property real _bottom: Math.min(root.bottomRadius, root.width / 2, root.height / 2)

    implicitWidth: 40
    // Smooth curves: the shape's geometry renderer draws them aliased without multisampling. The
    // raster renderer smooths them itself and needs no layer.
    layer.enabled: Theme.effects
    layer.samples: 4

    ShapePath {
        fillColor: root.fillColor
        strokeColor: root.borderWidth > 0 ? root.borderColor : "transparent"
        strokeWidth: root.borderWidth
        startX: root._inset + root._top
        startY: root._inset

        PathLine { x: root.width - root._inset - root._top; y: root._inset }
        PathArc {
            x: root.width - root._inset
            y: root._inset + root._top
            radiusX: root._top
            radiusY: root._top
        }
        PathLine { x: root.width - root._inset; y: root.height - root._inset - root._bottom }
        PathArc {
            x: root.width - root._inset - root._bottom
            y: root.height - root._inset
            radiusX: root._bottom
            radiusY: root._bottom
        }
        PathLine { x: root._inset + root._bottom; y: root.height - root._inset }
        PathArc {
            x: root._inset
            y: root.height - root._inset - root._bottom
            radiusX: root._bottom
            radiusY: root._bottom
        }
        PathLine { x: root._inset; y: root._inset + root._top }
        PathArc {
            x: root._inset + root._top
            y: root._inset
            radiusX: root._top
            radiusY: root._top
        }
    }
}
