import QtQuick
import QtQuick.Controls.Basic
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

        // The open question about update mails stands above every other banner.
        UpdateMailsBanner {
            id: mailsBanner
            objectName: "updateMailsBanner"
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.topMargin: mailsBanner.visible ? 16 : 0
            anchors.leftMargin: 20
            anchors.rightMargin: 20
            height: implicitHeight
        }

        // While the first run's example tasks are there, their banner tops the board.
        OnboardingDemoBanner {
            id: demoBanner
            objectName: "demoBanner"
            anchors.top: mailsBanner.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: demoBanner.visible ? 16 : 0
            height: implicitHeight
        }

        // The tile grid, or in list mode (and so in every window narrower than 720 px) the
        // grouped task list.
        Loader {
            objectName: "boardContent"
            anchors.fill: parent
            anchors.topMargin: (mailsBanner.visible ? mailsBanner.height + 16 : 0)
                               + (demoBanner.visible ? demoBanner.height + 16 : 0)
            sourceComponent: area.gridMode ? gridContent : listContent
        }
        Component {
            id: gridContent
            BoardGrid {
                objectName: "boardGrid"
                onZoom: id => root.zoom(id)
                onCreateNode: root.createNode()
            }
        }
        Component {
            id: listContent
            TaskClassicListView {
                objectName: "taskListView"
                onZoom: id => root.zoom(id)
                onCreateNode: root.createNode()
            }
        }

        UiHintBubble {
            objectName: "hintBubble"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 22
        }

        // Where to drop while files are dragged over the board outside every tile that takes them.
        FileDropHint {
            objectName: "fileDropHint"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 70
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
        // Each panel is made for one node and keeps it: the panel sliding out goes on showing
        // the node it was made for while the new one slides in.
        onKeyChanged: panel.replace(null, panel.componentFor(area.panelContent), { nodeId: area.selectedNodeId })
        Component.onCompleted: panel.push(panel.componentFor(area.panelContent), { nodeId: area.selectedNodeId }, StackView.Immediate)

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
            onZoomRequested: id => root.zoom(id)
            onCloseRequested: area.closeDetail()
            onSelectNodeRequested: id => area.selectNode(id)
        }
    }

    Component {
        id: completedPanel
        CompletedTasksSidebar {
            objectName: "completedPanel"
            property string nodeId
            onCloseRequested: root.closeCompleted()
        }
    }

    Component {
        id: noPanel
        Item {
            objectName: "noPanel"
            property string nodeId
        }
    }
}
