import QtQuick
import Kirt

// A strip before, between or after the tiles of a group card. A child dropped on it moves into
// the card's group at this place; over the places right around the dragged child itself the
// strip stays shut, since nothing would move.
DropArea {
    id: root

    // Empty for the ungrouped card.
    property string groupId
    // The place, 0 to the number of tiles, that a drop here gives the child.
    property int insertIndex: 0
    // The ids of the tiles the card shows, in order.
    property var items: []

    keys: ["zoomnode"]
    implicitWidth: 320
    height: root.containsDrag ? 26 : 8

    Behavior on height {
        NumberAnimation { duration: 120; easing.type: Easing.OutCubic }
    }

    onEntered: drag => {
        const nodeId = drag.source && drag.source.nodeId !== undefined ? drag.source.nodeId : "";
        drag.accepted = nodeId !== "" && ZoomGroupDrops.stripAccepts(root.groupId, root.insertIndex, root.items, nodeId);
    }
    onDropped: drop => {
        ZoomGroupDrops.dropOnStrip(root.groupId, root.insertIndex, drop.source.nodeId);
        drop.accept();
    }

    Item {
        objectName: "insertionMarker"
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        height: 8
        visible: root.containsDrag

        Rectangle {
            id: leftDot
            width: 8
            height: 8
            radius: 4
            color: Theme.primaryAccent
        }
        Rectangle {
            x: leftDot.width + 4
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 2 * (8 + 4)
            height: 3
            radius: 1.5
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: Theme.primaryAccent }
                GradientStop { position: 0.5; color: Theme.primary }
                GradientStop { position: 1; color: Theme.primaryAccent }
            }
        }
        Rectangle {
            x: parent.width - width
            width: 8
            height: 8
            radius: 4
            color: Theme.primaryAccent
        }
    }
}
