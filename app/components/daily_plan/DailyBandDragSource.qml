import QtQuick
import Kirt

// Makes the item it fills a drag source of the daily plan. The drag carries plain text (a node
// id, a planned break's id or a new break), offered to the drop areas as `payload` of the
// dragged copy and as its "text/plain" data. The copy is the source's live picture, as wide as
// the source, held at the offset where the pointer grabbed it. It is made when a drag starts and
// released once the drop has been delivered: a long plan would otherwise hold one per row. In
// the compact layout a drag starts only on a sideways movement, so that vertical swipes scroll.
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
                copyLoader.setSource("DailyBandDragCopy.qml",
                                     { origin: root, handler: handler, grab: Qt.point(at.x, at.y) });
                const copy = copyLoader.item;
                if (!copy)
                    return;
                // Above every row and outside every clip: the window's root item.
                if (root.Window.window)
                    copy.parent = root.Window.window.contentItem;
                copy.Drag.start();
            } else if (copyLoader.item) {
                // The drop reaches its target before the copy goes away.
                copyLoader.item.Drag.drop();
                copyLoader.source = "";
            }
        }
    }

    Loader {
        id: copyLoader
        objectName: "dragCopyLoader"
    }
}
