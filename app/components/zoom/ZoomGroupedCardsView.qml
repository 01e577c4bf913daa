import QtQuick
import Kirt

// The children of the zoom window's current parent in group cards on a two-column board, with
// the ungrouped children and the new-group box below the cards; or, without any child, a note
// on how to add some. The window binds what the group actions and the tile buttons do.
Item {
    id: root

    property string parentId
    // Groups the window made in this level, shown while they hold no child yet.
    property var newGroupIds: []
    // The node the window's detail sidebar shows.
    property string selectedId
    // Given a group id and the ids of its children at the moment of the tap.
    property var deleteGroupAction: null
    // Given a group id and the title its card shows.
    property var renameGroupAction: null
    // Given the id of a child dropped on the new-group box.
    property var dropIntoNewGroupAction: null
    property var createGroupAction: null

    readonly property ZoomGroupedCardsModel model: cards

    signal editRequested(string nodeId)
    signal zoomRequested(string nodeId)
    signal removeRequested(string nodeId)

    implicitWidth: 760
    implicitHeight: cards.empty ? emptyState.implicitHeight + 96 : board.implicitHeight

    ZoomGroupedCardsModel {
        id: cards
        objectName: "groupedModel"
        parentId: root.parentId
        newGroupIds: root.newGroupIds
    }

    Column {
        id: emptyState
        objectName: "groupedEmptyState"
        visible: cards.empty
        anchors.horizontalCenter: parent.horizontalCenter
        y: 48
        width: Math.min(root.width - 32, 480)
        spacing: 8

        UiIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            glyph: "\ue408" // list_tree
            size: 48
            color: cards.mutedColor
            opacity: 0.5
        }
        Text {
            objectName: "emptyTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: cards.emptyTitle
            font: Theme.titleMedium
            color: cards.titleColor
        }
        Text {
            objectName: "emptyHint"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: cards.emptyHint
            font: Theme.labelMedium
            color: cards.mutedColor
        }
    }

    ZoomUngroupedCard {
        id: ungroupedCard
        objectName: "ungroupedCard"
        visible: !cards.empty && cards.ungroupedIds.length > 0
        itemIds: cards.ungroupedIds
        countText: cards.ungroupedCountText
        parentId: root.parentId
        selectedId: root.selectedId
        readOnly: !cards.editable
        cardColor: cards.cardColor
        borderColor: cards.borderColor
        titleColor: cards.titleColor
        mutedColor: cards.mutedColor
        onEditRequested: id => root.editRequested(id)
        onZoomRequested: id => root.zoomRequested(id)
        onRemoveRequested: id => root.removeRequested(id)
    }

    ZoomNewGroupDropTarget {
        id: newGroupBox
        objectName: "newGroupTarget"
        visible: !cards.empty && cards.editable
        borderColor: cards.borderColor
        mutedColor: cards.mutedColor
        dropAction: nodeId => {
            if (root.dropIntoNewGroupAction)
                root.dropIntoNewGroupAction(nodeId);
        }
        tapAction: () => {
            if (root.createGroupAction)
                root.createGroupAction();
        }
    }

    ZoomGroupColumnsBoard {
        id: board
        objectName: "groupBoard"
        visible: !cards.empty
        width: root.width
        groupIds: cards.groupIds
        trailing: {
            const views = [];
            if (ungroupedCard.visible)
                views.push(ungroupedCard);
            if (newGroupBox.visible)
                views.push(newGroupBox);
            return views;
        }
        moveAction: (left, right) => cards.moveGroups(left, right)
        cardDelegate: Component {
            ZoomGroupCard {
                readonly property var group: cards.groups[groupId] ?? ({})
                objectName: "groupCard_" + groupId
                title: group.title ?? ""
                itemIds: group.itemIds ?? []
                countText: group.countText ?? ""
                dropLabel: group.dropLabel ?? ""
                parentId: root.parentId
                selectedId: root.selectedId
                readOnly: !cards.editable
                cardColor: cards.cardColor
                borderColor: cards.borderColor
                titleColor: cards.titleColor
                mutedColor: cards.mutedColor
                renameAction: title => {
                    if (root.renameGroupAction)
                        root.renameGroupAction(groupId, title);
                }
                deleteAction: () => {
                    if (root.deleteGroupAction)
                        root.deleteGroupAction(groupId, cards.itemsNow(groupId));
                }
                onEditRequested: id => root.editRequested(id)
                onZoomRequested: id => root.zoomRequested(id)
                onRemoveRequested: id => root.removeRequested(id)
            }
        }
    }
}
