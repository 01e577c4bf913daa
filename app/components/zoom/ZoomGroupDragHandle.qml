import QtQuick
import Kirt

// The grip at the left of a group card's header, the only place a card drag starts. While it
// drags, a small card with the group's title follows the pointer with its top-left corner,
// carrying "zoomgroup:" and the group id to the board.
Item {
    id: root

    property string groupId
    // The title the floating card shows.
    property string title

    // What the drag carries.
    readonly property string payload: ZoomGroupDrops.groupPayload(root.groupId)
    readonly property bool dragging: drag.active
    // The floating card while the drag lasts.
    property Item feedback: null

    signal dragStarted()
    // The drag is over, dropped or not.
    signal dragEnd()

    implicitWidth: 20
    implicitHeight: 20

    UiIcon {
        anchors.centerIn: parent
        glyph: "\ue0eb" // grip_vertical
        size: 16
        color: Theme.textMuted
    }

    HoverHandler {
        cursorShape: drag.active ? Qt.ClosedHandCursor : Qt.OpenHandCursor
    }

    DragHandler {
        id: drag
        objectName: "groupDrag"
        target: null
        grabPermissions: PointerHandler.CanTakeOverFromAnything
        onActiveChanged: {
            if (active) {
                const scene = root.Window.window ? root.Window.window.contentItem : null;
                if (!scene)
                    return;
                root.feedback = feedbackComponent.createObject(scene);
                root.moveFeedback();
                root.dragStarted();
            } else if (root.feedback) {
                const copy = root.feedback;
                root.feedback = null;
                copy.Drag.drop();
                copy.destroy();
                root.dragEnd();
            }
        }
        onCentroidChanged: root.moveFeedback()
    }

    function moveFeedback() {
        if (!root.feedback)
            return;
        const scene = drag.centroid.scenePosition;
        root.feedback.x = scene.x;
        root.feedback.y = scene.y;
    }

    Component.onDestruction: {
        if (root.feedback) {
            root.feedback.destroy();
            root.feedback = null;
            root.dragEnd();
        }
    }

    Component {
        id: feedbackComponent

        Item {
            id: copy
            objectName: "groupDragFeedback"
            width: Math.min(280, titleText.implicitWidth + 32)
            height: titleText.implicitHeight + 24
            z: 1000

            // The board reads what is dragged from here.
            readonly property string payload: root.payload

            Drag.active: true
            Drag.dragType: Drag.Internal
            Drag.source: copy
            Drag.keys: ["zoomgroup"]
            Drag.hotSpot.x: 0
            Drag.hotSpot.y: 0

            UiShadow {
                anchors.fill: parent
                radius: 12
                color: Theme.raisedShadow.color
                offsetX: Theme.raisedShadow.offsetX
                offsetY: Theme.raisedShadow.offsetY
                blur: Theme.raisedShadow.blur
            }
            Rectangle {
                anchors.fill: parent
                radius: 12
                color: Theme.card
                border.width: 1
                border.color: Theme.primaryAccent
            }
            Text {
                id: titleText
                objectName: "groupDragTitle"
                x: 16
                y: 12
                width: Math.min(implicitWidth, 280 - 32)
                text: root.title
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Theme.titleSmall
                color: Theme.textPrimary
            }
        }
    }
}
