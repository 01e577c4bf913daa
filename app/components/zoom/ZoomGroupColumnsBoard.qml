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
        onColumnsChanged: root._placeTrailing()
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
            height: cardBox.y + cardBox.height
            opacity: board.draggedId === entry.groupId ? 0.4 : 1

            Component.onCompleted: root._cards[entry.groupId] = cardBox
            Component.onDestruction: {
                if (root._cards[entry.groupId] === cardBox)
                    delete root._cards[entry.groupId];
            }

            // Where the dragged card would land, when that is before this one.
            ZoomGroupDropGap {
                id: gapBefore
                width: entry.width
                height: board.gapHeight
                visible: board.gapBeforeId !== "" && board.gapBeforeId === entry.groupId
            }

            Item {
                id: cardBox
                y: gapBefore.visible ? gapBefore.height + 16 : 0
                width: entry.width
                height: loader.item ? loader.item.height : 0

                ZoomGroupDragHandle {
                    id: handle
                    objectName: "groupHandle_" + entry.groupId
                    // Shown once its card has put it into its header.
                    visible: handle.parent !== cardBox
                    groupId: entry.groupId
                    onDragStarted: board.startDrag(entry.groupId, cardBox.height > 0 ? cardBox.height : -1)
                    onDragEnd: board.endDrag()
                }

                Loader {
                    id: loader
                    width: cardBox.width
                    sourceComponent: root.cardDelegate
                    onLoaded: {
                        loader.item.groupId = Qt.binding(() => entry.groupId);
                        loader.item.dragHandle = handle;
                    }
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
                visible: board.previewShown && board.targetColumn === 0 && board.gapBeforeId === ""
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
                visible: board.previewShown && board.targetColumn === 1 && board.gapBeforeId === ""
            }
        }
    }
}
