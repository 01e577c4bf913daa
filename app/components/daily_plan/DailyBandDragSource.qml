import QtQuick
import Qt5Compat.GraphicalEffects
import Kirt

// Makes the item it fills a drag source of the daily plan. The drag carries plain text (a node
// id, a planned break's id or a new break), offered to the drop areas as `payload` of the
// dragged copy and as its "text/plain" data. The copy is the source's live picture, as wide as
// the source, held at the offset where the pointer grabbed it. In the compact layout a drag
// starts only on a sideways movement, so that vertical swipes scroll.
Item {
    id: root

    // What the dragged copy shows.
    property Item source: parent
    property string payload
    property real copyOpacity: 0.8
    property bool horizontalOnly: false
    property int cursorShape: Qt.PointingHandCursor
    // The copy floats with the raised shadow.
    property bool raised: false
    readonly property bool dragging: handler.active

    property point _grab: Qt.point(0, 0)

    HoverHandler { cursorShape: root.cursorShape }

    DragHandler {
        id: handler
        objectName: "dragHandler"
        target: null
        yAxis.enabled: !root.horizontalOnly
        onActiveChanged: {
            if (active) {
                const at = root.source.mapFromItem(null, handler.centroid.scenePressPosition.x,
                                                   handler.centroid.scenePressPosition.y);
                root._grab = Qt.point(at.x, at.y);
                copy.Drag.start();
            } else {
                copy.Drag.drop();
            }
        }
    }

    Item {
        id: copy
        objectName: "dragCopy"
        // The payload the drop areas read.
        readonly property string payload: root.payload
        // Above every row and outside every clip: the window's root item.
        parent: root.Window.window ? root.Window.window.contentItem : root
        visible: handler.active
        z: 1000
        width: root.source ? root.source.width : 0
        height: root.source ? root.source.height : 0
        x: handler.centroid.scenePosition.x - root._grab.x
        y: handler.centroid.scenePosition.y - root._grab.y
        opacity: root.copyOpacity

        Drag.dragType: Drag.Internal
        Drag.keys: ["text/plain"]
        Drag.mimeData: ({ "text/plain": root.payload })
        Drag.supportedActions: Qt.MoveAction
        Drag.hotSpot.x: root._grab.x
        Drag.hotSpot.y: root._grab.y

        DropShadow {
            objectName: "dragShadow"
            anchors.fill: picture
            visible: root.raised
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
            sourceItem: handler.active ? root.source : null
            live: true
        }
    }
}
