import QtQuick
import Qt5Compat.GraphicalEffects
import Kirt

// The floating copy of a daily-plan drag: the live picture of `origin`'s source, held at the
// offset where the pointer grabbed it. It exists only while a drag runs, so the plan's rows carry
// none of its weight at rest.
Item {
    id: copy
    objectName: "dragCopy"

    // The drag source this copy belongs to, and the handler whose pointer it follows.
    property DailyBandDragSource origin
    property DragHandler handler
    // Where the pointer grabbed the source, in the source's coordinates.
    property point grab: Qt.point(0, 0)

    // The payload the drop areas read.
    readonly property string payload: origin ? origin.payload : ""

    z: 1000
    width: origin && origin.source ? origin.source.width : 0
    height: origin && origin.source ? origin.source.height : 0
    x: handler ? handler.centroid.scenePosition.x - grab.x : 0
    y: handler ? handler.centroid.scenePosition.y - grab.y : 0
    opacity: origin ? origin.copyOpacity : 1

    Drag.dragType: Drag.Internal
    Drag.keys: ["text/plain"]
    Drag.mimeData: ({ "text/plain": copy.payload })
    Drag.supportedActions: Qt.MoveAction
    Drag.hotSpot.x: grab.x
    Drag.hotSpot.y: grab.y

    DropShadow {
        objectName: "dragShadow"
        anchors.fill: picture
        visible: Theme.effects && (copy.origin ? copy.origin.raised : false)
        source: picture
        color: Theme.raisedShadow.color
        horizontalOffset: Theme.raisedShadow.offsetX
        verticalOffset: Theme.raisedShadow.offsetY
        radius: Theme.raisedShadow.blur
        samples: 2 * Theme.raisedShadow.blur + 1
        transparentBorder: true
    }
    ShaderEffectSource {
        id: picture
        anchors.fill: parent
        sourceItem: copy.origin ? copy.origin.source : null
        live: true
    }
}
