import QtQuick
import Kirt

// The children of the current parent that belong to no group, in the note colour. A grouped
// child dropped on it leaves its group for the end of this list.
Item {
    id: root

    property var itemIds: []
    property string countText
    property string parentId
    property string selectedId
    // A goal's linked tasks: the groups show, nothing changes them here.
    property bool readOnly: false
    property color cardColor: Theme.card
    property color borderColor: Theme.divider
    property color titleColor: Theme.textPrimary
    property color mutedColor: Theme.textMuted

    readonly property color noteColor: AppState.noteColor
    readonly property bool hovering: nodeDrop.containsDrag

    signal editRequested(string nodeId)
    signal zoomRequested(string nodeId)
    signal removeRequested(string nodeId)

    implicitWidth: 360
    implicitHeight: body.implicitHeight + 32

    UiShadow {
        anchors.fill: frame
        visible: root.hovering
        radius: 12
        color: Theme.raisedShadow.color
        offsetX: Theme.raisedShadow.offsetX
        offsetY: Theme.raisedShadow.offsetY
        blur: Theme.raisedShadow.blur
    }

    Rectangle {
        id: frame
        objectName: "ungroupedCardFrame"
        anchors.fill: parent
        radius: 12
        color: root.cardColor
        border.width: root.hovering ? 2 : 1
        border.color: root.hovering ? root.noteColor : root.borderColor

        Behavior on border.width {
            NumberAnimation { duration: 120 }
        }
        UiColorBehavior on border.color {}
    }

    DropArea {
        id: nodeDrop
        objectName: "ungroupedCardDrop"
        anchors.fill: parent
        keys: ["zoomnode"]
        enabled: !root.readOnly
        onEntered: drag => {
            const nodeId = drag.source && drag.source.nodeId !== undefined ? drag.source.nodeId : "";
            drag.accepted = nodeId !== "" && ZoomGroupDrops.cardAccepts("", nodeId);
        }
        onDropped: drop => {
            ZoomGroupDrops.dropOnCard("", drop.source.nodeId);
            drop.accept();
        }
    }

    Column {
        id: body
        x: 16
        y: 16
        width: root.width - 32

        Item {
            width: body.width
            height: 28

            UiIcon {
                id: glyph
                anchors.verticalCenter: parent.verticalCenter
                glyph: "\ue0f7" // inbox
                size: 16
                color: root.noteColor
            }
            Text {
                objectName: "ungroupedTitle"
                x: glyph.width + 8
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, badge.x - 8 - x)
                text: Tr.t("ungrouped_subnodes", Tr.isGerman)
                elide: Text.ElideRight
                font: Theme.titleSmall
                color: root.titleColor
            }
            Rectangle {
                id: badge
                objectName: "ungroupedCountBadge"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: countLabel.implicitWidth + 16
                height: countLabel.implicitHeight + 6
                radius: height / 2
                color: Theme.alpha(root.noteColor, Theme.isDarkMode ? 0.18 : 0.1)

                Text {
                    id: countLabel
                    objectName: "ungroupedCount"
                    anchors.centerIn: parent
                    text: root.countText
                    font: Theme.styled(Theme.bodySmall, { weight: 600 })
                    color: root.noteColor
                }
            }
        }

        Item { width: 1; height: 12 }
        Rectangle {
            width: body.width
            height: 1
            color: root.borderColor
        }
        Item { width: 1; height: 8 }

        ZoomGroupItemList {
            objectName: "ungroupedItems"
            width: body.width
            itemIds: root.itemIds
            readOnly: root.readOnly
            parentId: root.parentId
            selectedId: root.selectedId
            borderColor: root.borderColor
            titleColor: root.titleColor
            mutedColor: root.mutedColor
            onEditRequested: id => root.editRequested(id)
            onZoomRequested: id => root.zoomRequested(id)
            onRemoveRequested: id => root.removeRequested(id)
        }
    }
}
