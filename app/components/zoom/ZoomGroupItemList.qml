import QtQuick
import Kirt

// The tiles of one card with a drop strip before each tile and one after the last, so that n
// tiles carry n + 1 strips. Where the groups only show, the strips take nothing.
Column {
    id: root

    // Empty for the ungrouped card.
    property string groupId
    property var itemIds: []
    property bool readOnly: false
    property string parentId
    property string selectedId
    property color borderColor: Theme.divider
    property color titleColor: Theme.textPrimary
    property color mutedColor: Theme.textMuted

    signal editRequested(string nodeId)
    signal zoomRequested(string nodeId)
    signal removeRequested(string nodeId)


    Repeater {
        model: root.itemIds

        Column {
            id: place

            required property string modelData
            required property int index

            width: root.width

            ZoomInsertionDropTarget {
                objectName: "strip_" + place.index
                width: place.width
                enabled: !root.readOnly
                groupId: root.groupId
                insertIndex: place.index
                items: root.itemIds
            }
            ZoomSubnodeTile {
                objectName: "tile_" + place.modelData
                width: place.width
                nodeId: place.modelData
                parentId: root.parentId
                selected: root.selectedId !== "" && root.selectedId === place.modelData
                borderColor: root.borderColor
                titleColor: root.titleColor
                mutedColor: root.mutedColor
                onEditRequested: id => root.editRequested(id)
                onZoomRequested: id => root.zoomRequested(id)
                onRemoveRequested: id => root.removeRequested(id)
            }
        }
    }

    ZoomInsertionDropTarget {
        objectName: "strip_" + root.itemIds.length
        visible: root.itemIds.length > 0
        width: root.width
        enabled: !root.readOnly
        groupId: root.groupId
        insertIndex: root.itemIds.length
        items: root.itemIds
    }
}
