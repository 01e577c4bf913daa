import QtQuick
import QtQuick.Controls
import Kirt

// The body of the board section: the tile grid (or the grouped list), and over the board's
// right edge the detail panel of the selected node or the completed tasks.
Item {
    id: root

    property string boardViewMode: "canvas"
    property bool showCompleted: false

    signal closeCompleted()
    signal zoom(string nodeId)
    signal createNode()

    HomeBoardAreaModel {
        id: area
        objectName: "areaModel"
        boardViewMode: root.boardViewMode
        showCompleted: root.showCompleted
        windowWidth: root.Window.window ? root.Window.window.width : 1280
    }

    Item {
        id: board
        objectName: "board"
        anchors.fill: parent

        BoardGrid {
            objectName: "boardGrid"
            anchors.fill: parent
            visible: area.gridMode
            onZoom: id => root.zoom(id)
            onCreateNode: root.createNode()
        }

        // The grouped list belongs to the task list; until it joins, list mode shows the
        // board's background.
        Item {
            objectName: "boardList"
            anchors.fill: parent
            visible: !area.gridMode
        }
    }

    StackView {
        id: panel
        objectName: "rightPanel"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        width: Math.min(area.panelWidth, root.width)
        clip: true
        // Without a panel the board beneath takes the pointer.
        visible: area.panelContent !== "" || panel.busy
        // The panel follows the key: a new key slides the new content in from the right while
        // the old one slides out.
        property string key: area.panelKey
        onKeyChanged: panel.replace(null, panel.componentFor(area.panelContent))
        Component.onCompleted: panel.push(panel.componentFor(area.panelContent), {}, StackView.Immediate)

        function componentFor(content) {
            return content === "detail" ? detailPanel : content === "completed" ? completedPanel : noPanel
        }

        replaceEnter: Transition {
            ParallelAnimation {
                NumberAnimation { property: "x"; from: panel.width; to: 0; duration: area.panelSwapMs; easing.type: Easing.OutCubic }
                NumberAnimation { property: "opacity"; from: 0; to: 1; duration: area.panelSwapMs; easing.type: Easing.OutCubic }
            }
        }
        replaceExit: Transition {
            ParallelAnimation {
                NumberAnimation { property: "x"; from: 0; to: panel.width; duration: area.panelSwapMs; easing.type: Easing.InCubic }
                NumberAnimation { property: "opacity"; from: 1; to: 0; duration: area.panelSwapMs; easing.type: Easing.InCubic }
            }
        }
    }

    Component {
        id: detailPanel
        DetailSidebar {
            objectName: "detailPanel"
            nodeId: area.selectedNodeId
            onZoomRequested: id => root.zoom(id)
            onCloseRequested: area.closeDetail()
            onSelectNodeRequested: id => area.selectNode(id)
        }
    }

    Component {
        id: completedPanel
        CompletedTasksSidebar {
            objectName: "completedPanel"
            onCloseRequested: root.closeCompleted()
        }
    }

    Component {
        id: noPanel
        Item {
            objectName: "noPanel"
        }
    }
}
