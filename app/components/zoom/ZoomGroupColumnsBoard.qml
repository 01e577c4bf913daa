import QtQuick
import Kirt

// The group cards in two columns, by the columns the user gave them, and the views below them.
// A card dragged by its grip stays dimmed in its place while a gap as high as the card opens
// where it would land; a drop that changes the columns hands them to `moveAction`.
DropArea {
    id: root

    // The groups to show, in order.
    property var groupIds: []
    // Makes one group's card: it gets `groupId` and `dragHandle`, the grip made for it here.
    property Component cardDelegate: null
    // Views placed below the cards, each into the column with fewer entries so far.
    property var trailing: []
    // Given the left and the right column's ids, top to bottom, after a card was moved.
    property var moveAction: null

    readonly property ZoomGroupBoardModel model: board
    // The entry of each group id's card, to find its box on screen.
    property var _cards: ({})

    keys: ["zoomgroup"]
    implicitWidth: 760
    implicitHeight: Math.max(leftColumn.implicitHeight, rightColumn.implicitHeight)

    ZoomGroupBoardModel {
        id: board
        objectName: "boardModel"
        groupIds: root.groupIds
        onMoveRequested: (left, right) => {
            if (root.moveAction)
                root.moveAction(left, right);
        }
        onDragChanged: root._placeGaps()
        onColumnsChanged: {
            root._placeTrailing();
            root._placeGaps();
        }
    }

    onTrailingChanged: root._placeTrailing()
    Component.onCompleted: root._placeTrailing()

    onEntered: drag => {
        drag.accepted = !!(drag.source && drag.source.payload !== undefined
                           && ZoomGroupDrops.isGroupPayload(drag.source.payload));
        if (drag.accepted)
            root._track(drag.x, drag.y);
    }
    onPositionChanged: drag => root._track(drag.x, drag.y)
    onExited: board.leave()
    onDropped: drop => {
        drop.accept();
        board.drop();
    }

    function _boxes(column) {
        const boxes = [];
        for (const id of board.placedIds(column)) {
            const card = root._cards[id];
            if (card)
                boxes.push([card.mapToItem(null, 0, 0).y, card.height]);
        }
        return boxes;
    }

    function _track(x, y) {
        const inRow = root.mapToItem(row, x, y);
        const inWindow = root.mapToItem(null, x, y);
        board.track(inRow.x, row.width, inWindow.y, root._boxes(0), root._boxes(1));
    }

    function _startDrag(entry) {
        board.startDrag(entry.groupId, entry.height > 0 ? entry.height : -1);
    }

    // Each gap stands before the card at the target place, or after the column's last card.
    function _placeGaps() {
        for (const column of [0, 1]) {
            const gap = column === 0 ? leftGap : rightGap;
            if (!board.previewShown || board.targetColumn !== column)
                continue;
            const placed = board.placedIds(column);
            const ids = column === 0 ? board.leftIds : board.rightIds;
            if (board.targetIndex < placed.length && root._cards[placed[board.targetIndex]]) {
                gap.stackBefore(root._cards[placed[board.targetIndex]]);
            } else if (ids.length > 0 && root._cards[ids[ids.length - 1]]) {
                gap.stackAfter(root._cards[ids[ids.length - 1]]);
            } else {
                gap.stackAfter(column === 0 ? leftCards : rightCards);
            }
        }
    }

    function _placeTrailing() {
        const views = root.trailing ?? [];
        const columns = board.trailingColumns(views.length);
        const last = [null, null];
        for (let i = 0; i < views.length; ++i) {
            const side = columns[i] === 1 ? 1 : 0;
            const column = side === 1 ? rightColumn : leftColumn;
            const view = views[i];
            if (view.parent !== column) {
                view.parent = column;
                view.width = Qt.binding(() => column.width);
            }
            // The views keep their order below the cards.
            if (last[side])
                view.stackAfter(last[side]);
            last[side] = view;
        }
    }

    Component {
        id: entryComponent

        Item {
            id: entry

            required property string modelData
            readonly property string groupId: entry.modelData

            objectName: "boardCard_" + entry.modelData
            width: parent ? parent.width : 0
            height: loader.item ? loader.item.height : 0
            opacity: board.draggedId === entry.groupId ? 0.4 : 1

            Component.onCompleted: root._cards[entry.groupId] = entry
            Component.onDestruction: {
                if (root._cards[entry.groupId] === entry)
                    delete root._cards[entry.groupId];
            }

            ZoomGroupDragHandle {
                id: handle
                objectName: "groupHandle_" + entry.groupId
                // Shown once its card has put it into its header.
                visible: parent !== entry
                groupId: entry.groupId
                onDragStarted: root._startDrag(entry)
                onDragEnd: board.endDrag()
            }

            Loader {
                id: loader
                width: entry.width
                sourceComponent: root.cardDelegate
                onLoaded: {
                    loader.item.groupId = Qt.binding(() => entry.groupId);
                    loader.item.dragHandle = handle;
                }
            }
        }
    }

    Row {
        id: row
        width: root.width
        spacing: 16

        Column {
            id: leftColumn
            objectName: "leftColumn"
            width: (row.width - row.spacing) / 2
            spacing: 16

            Repeater {
                id: leftCards
                model: board.leftIds
                delegate: entryComponent
            }
            ZoomGroupDropGap {
                id: leftGap
                objectName: "leftGap"
                width: leftColumn.width
                height: board.gapHeight
                visible: board.previewShown && board.targetColumn === 0
            }
        }

        Column {
            id: rightColumn
            objectName: "rightColumn"
            width: (row.width - row.spacing) / 2
            spacing: 16

            Repeater {
                id: rightCards
                model: board.rightIds
                delegate: entryComponent
            }
            ZoomGroupDropGap {
                id: rightGap
                objectName: "rightGap"
                width: rightColumn.width
                height: board.gapHeight
                visible: board.previewShown && board.targetColumn === 1
            }
        }
    }
}
