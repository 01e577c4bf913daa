import QtQuick
import Kirt

// The bottom row of a tile: the metadata on the left, the zoom button on the right, both on the
// bottom edge.
Item {
    id: root

    property NodeTileModel tile: null

    signal zoom()

    implicitHeight: Math.max(meta.height - (root.tile ? root.tile.metaLineSpacing : 0), zoomButton.height)

    NodeTileMetadataBlock {
        id: meta
        objectName: "metadata"
        anchors.left: parent.left
        anchors.right: zoomButton.left
        anchors.rightMargin: 8 - 10
        anchors.bottom: parent.bottom
        anchors.bottomMargin: -(root.tile ? root.tile.metaLineSpacing : 0)
        items: root.tile ? root.tile.metaItems : []
        lineSpacing: root.tile ? root.tile.metaLineSpacing : 4
    }

    NodeTileZoomButton {
        id: zoomButton
        objectName: "zoomButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        badgeCount: root.tile ? root.tile.badgeCount : 0
        badgeDiameter: root.tile ? root.tile.badgeDiameter : 16
        badgeWide: root.tile ? root.tile.badgeWide : false
        badgeSidePadding: root.tile ? root.tile.badgeSidePadding : 2
        badgeFontSize: root.tile ? root.tile.badgeFontSize : 9.5
        tooltip: root.tile ? root.tile.badgeTooltip : ""
        onTapped: root.zoom()
    }
}
