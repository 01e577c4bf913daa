import QtQuick
import Kirt

// A note card that can be dragged onto a folder row. While it is dragged, a 360 px copy on a
// raised surface follows the pointer from where the card was, and the card in the list fades.
Item {
    id: root

    property string noteId
    property string title
    property string preview
    property string meta
    property string taskId
    property string taskTitle
    property bool selected: false
    property color textColor: Theme.textPrimary
    property color mutedColor: Theme.textMuted
    // The item the dragged copy floats in (the section).
    property Item dragLayer: null

    signal tapped()
    signal openTask(string taskId)

    implicitHeight: card.implicitHeight

    NotesNoteCard {
        id: card
        width: root.width
        noteId: root.noteId
        title: root.title
        preview: root.preview
        meta: root.meta
        taskId: root.taskId
        taskTitle: root.taskTitle
        selected: root.selected
        textColor: root.textColor
        mutedColor: root.mutedColor
        opacity: dragger.active ? 0.3 : 1
        onTapped: root.tapped()
        onOpenTask: id => root.openTask(id)
    }

    DragHandler {
        id: dragger
        target: null
        enabled: root.dragLayer !== null
        // The list must not take a card's drag over for its own scrolling.
        grabPermissions: PointerHandler.CanTakeOverFromAnything
        onActiveChanged: {
            if (dragger.active) {
                const from = root.mapToItem(root.dragLayer, 0, 0);
                ghost.startX = from.x;
                ghost.startY = from.y;
                ghost.Drag.hotSpot.x = Math.min(dragger.centroid.pressPosition.x, ghost.width - 1);
                ghost.Drag.hotSpot.y = dragger.centroid.pressPosition.y;
                ghost.Drag.active = true;
            } else {
                ghost.Drag.drop();
                ghost.Drag.active = false;
            }
        }
    }

    Rectangle {
        id: ghost
        objectName: "noteDragCopy_" + root.noteId

        property real startX: 0
        property real startY: 0
        readonly property string noteId: root.noteId

        parent: root.dragLayer
        visible: dragger.active
        z: 100
        width: 360
        height: ghostCard.implicitHeight
        x: ghost.startX + dragger.translation.x
        y: ghost.startY + dragger.translation.y
        opacity: 0.9
        radius: 12
        color: Theme.modalCard
        border.width: 1
        border.color: Theme.divider
        Drag.keys: ["kirt-note"]
        Drag.source: ghost

        NotesNoteCard {
            id: ghostCard
            width: parent.width
            color: Theme.alpha(Theme.card, 0)
            title: root.title
            preview: root.preview
            meta: root.meta
            taskId: root.taskId
            taskTitle: root.taskTitle
            textColor: root.textColor
            mutedColor: root.mutedColor
        }
    }
}
