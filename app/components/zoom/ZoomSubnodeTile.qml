import QtQuick
import Kirt

// One child of the zoom window's current parent as a card, and the handle by which it moves
// between groups: a press and a move drag it; its place then shows it faded while a copy follows
// the pointer, carrying the node to the drop targets. The host decides what edit, zoom and
// remove do; notes, links, files and the completion toggle open and act here.
Item {
    id: root

    property string nodeId
    // The zoom window's current parent.
    property string parentId
    property bool selected: false
    property color borderColor: Theme.divider
    property color titleColor: Theme.textPrimary
    property color mutedColor: Theme.textMuted

    readonly property ZoomSubnodeTileModel model: tileModel
    readonly property bool dragging: drag.active
    // The copy under the pointer while the tile is dragged.
    property Item dragCopy: null

    signal editRequested(string nodeId)
    signal zoomRequested(string nodeId)
    signal removeRequested(string nodeId)

    // The child as a row of "nodes", for the drop targets.
    function nodeRow() {
        return tileModel.nodeRow();
    }

    implicitWidth: 320
    implicitHeight: content.implicitHeight + 4

    ZoomSubnodeTileModel {
        id: tileModel
        objectName: "tileModel"
        nodeId: root.nodeId
        parentId: root.parentId
        selected: root.selected
        plainBorderColor: root.borderColor
        openTitleColor: root.titleColor
        mutedColor: root.mutedColor
    }

    ZoomSubnodeTileContent {
        id: content
        objectName: "tileContent"
        y: 2
        width: root.width
        tile: tileModel
        parentIsGoal: tileModel.parentIsGoal
        opacity: root.dragging ? 0.2 : 1
        onOpenNoteRequested: NoteWindows.openNote(root, root.nodeId)
        onOpenLinkRequested: tileModel.openLink()
        onOpenFileRequested: tileModel.openFile()
        onEditRequested: root.editRequested(root.nodeId)
        onZoomRequested: root.zoomRequested(root.nodeId)
        onRemoveRequested: root.removeRequested(root.nodeId)
        onToggleRequested: tileModel.toggleDone()
    }

    DragHandler {
        id: drag
        objectName: "tileDrag"
        target: null
        // A scrolling column must not take a tile's drag over for itself.
        grabPermissions: PointerHandler.CanTakeOverFromAnything
        onActiveChanged: {
            if (active) {
                const scene = root.Window.window ? root.Window.window.contentItem : null;
                if (!scene)
                    return;
                const at = drag.centroid.pressPosition;
                root.dragCopy = copyComponent.createObject(scene, {
                    hotX: Math.min(at.x, 480),
                    hotY: at.y
                });
                root.moveCopy();
            } else if (root.dragCopy) {
                const copy = root.dragCopy;
                root.dragCopy = null;
                copy.Drag.drop();
                copy.destroy();
            }
        }
        onCentroidChanged: root.moveCopy()
    }

    function moveCopy() {
        if (!root.dragCopy)
            return;
        const scene = drag.centroid.scenePosition;
        root.dragCopy.x = scene.x - root.dragCopy.hotX;
        root.dragCopy.y = scene.y - root.dragCopy.hotY;
    }

    Component.onDestruction: if (root.dragCopy) root.dragCopy.destroy()

    Component {
        id: copyComponent

        Item {
            id: copy
            objectName: "tileDragCopy"
            property real hotX: 0
            property real hotY: 0
            width: 480
            height: copyContent.implicitHeight
            z: 1000

            Drag.active: true
            Drag.dragType: Drag.Internal
            Drag.source: root
            Drag.keys: ["zoomnode"]
            Drag.hotSpot.x: copy.hotX
            Drag.hotSpot.y: copy.hotY

            UiShadow {
                anchors.fill: copyContent
                radius: 12
                color: Theme.overlayShadow.color
                offsetX: Theme.overlayShadow.offsetX
                offsetY: Theme.overlayShadow.offsetY
                blur: Theme.overlayShadow.blur
            }
            ZoomSubnodeTileContent {
                id: copyContent
                width: parent.width
                interactive: false
                parentIsGoal: copyModel.parentIsGoal
                tile: ZoomSubnodeTileModel {
                    id: copyModel
                    nodeId: root.nodeId
                    parentId: root.parentId
                    selected: root.selected
                    dragging: true
                    plainBorderColor: root.borderColor
                    openTitleColor: root.titleColor
                    mutedColor: root.mutedColor
                }
            }
        }
    }
}
