import QtQuick
import Kirt

// One card of the by-type view: a coloured dot, the kind and its count, then the children of
// that kind as tiles, or a note that there are none.
Rectangle {
    id: root

    property string title
    property int count: 0
    property var nodeIds: []
    property color dotColor: Theme.primaryAccent
    property string parentId
    property string selectedId

    readonly property color textColor: Theme.isDarkMode ? "#F7F7F4" : "#1B2325"
    readonly property color mutedTextColor: Theme.isDarkMode ? "#93A0A1" : "#5E696B"

    signal editRequested(string nodeId)
    signal zoomRequested(string nodeId)
    signal removeRequested(string nodeId)

    implicitWidth: 320
    implicitHeight: column.implicitHeight + 32
    radius: 12
    color: Theme.isDarkMode ? "#151B1C" : "white"
    border.width: 1
    border.color: Theme.isDarkMode ? "#283133" : "#E4E6E3"

    Column {
        id: column
        x: 16
        y: 16
        width: root.width - 32
        spacing: 0

        Row {
            spacing: 8
            width: parent.width

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 8
                height: 8
                radius: 4
                color: root.dotColor
            }
            Text {
                objectName: "columnHeader"
                width: parent.width - 16
                text: root.title + " · " + root.count
                elide: Text.ElideRight
                font: Theme.styled(Theme.titleSmall, { weight: 600 })
                color: root.textColor
            }
        }

        Item {
            width: 1
            height: 12
        }
        Rectangle {
            width: parent.width
            height: 1
            color: root.border.color
        }
        Item {
            width: 1
            height: 8
        }

        Text {
            objectName: "columnEmpty"
            visible: root.nodeIds.length === 0
            width: parent.width
            padding: 16
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: Tr.t("no_items_yet", Tr.isGerman)
            font: Theme.labelMedium
            color: root.mutedTextColor
        }

        Repeater {
            model: root.nodeIds

            ZoomSubnodeTile {
                required property string modelData
                objectName: "tile_" + modelData
                width: column.width
                nodeId: modelData
                parentId: root.parentId
                selected: root.selectedId !== "" && root.selectedId === modelData
                borderColor: root.border.color
                titleColor: root.textColor
                mutedColor: root.mutedTextColor
                onEditRequested: id => root.editRequested(id)
                onZoomRequested: id => root.zoomRequested(id)
                onRemoveRequested: id => root.removeRequested(id)
            }
        }
    }
}
