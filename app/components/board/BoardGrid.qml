import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The board's tiles on a grid with a fixed number of rows that grows to the right, or the
// loading state, or one of the empty states. Dragging the board pans it; a tap on the empty
// canvas clears the selection.
Item {
    id: root

    readonly property BoardGridModel model: gridModel
    // Tiles move with an animation only once the grid has its first size, so the first layout
    // does not grow out of an empty one.
    property bool settled: false

    Timer {
        interval: 0
        running: root.width > 0 && root.height > 0 && !root.settled
        onTriggered: root.settled = true
    }

    signal zoom(string nodeId)
    signal createNode()

    BoardGridModel {
        id: gridModel
        objectName: "gridModel"
        viewWidth: root.width
        viewHeight: root.height
        shown: root.visible
        window: root.Window.window
        onRevealRequested: rect => Qt.callLater(root.reveal, rect)
        onScrollToStartRequested: {
            revealAnimation.stop();
            flick.contentX = 0;
            flick.contentY = 0;
        }
    }

    function updateViewport() {
        gridModel.setViewport(flick.contentX - gridModel.insetX, flick.contentY - gridModel.insetY, flick.width, flick.height)
    }

    function reveal(rect) {
        if (!flick.visible)
            return
        revealX.to = gridModel.revealTarget(flick.contentX, flick.width, Math.max(0, flick.contentWidth - flick.width),
                                            rect.x, rect.x + rect.width, gridModel.insetX)
        revealY.to = gridModel.revealTarget(flick.contentY, flick.height, Math.max(0, flick.contentHeight - flick.height),
                                            rect.y, rect.y + rect.height, gridModel.insetY)
        revealAnimation.restart()
    }

    ParallelAnimation {
        id: revealAnimation
        NumberAnimation { id: revealX; target: flick; property: "contentX"; duration: gridModel.revealMs; easing.type: Easing.OutCubic }
        NumberAnimation { id: revealY; target: flick; property: "contentY"; duration: gridModel.revealMs; easing.type: Easing.OutCubic }
    }

    Flickable {
        id: flick
        objectName: "boardFlick"
        anchors.fill: parent
        visible: gridModel.boardState === "grid"
        contentWidth: gridModel.canvasWidth + 2 * gridModel.insetX
        contentHeight: gridModel.canvasHeight + 2 * gridModel.insetY
        boundsBehavior: Flickable.DragAndOvershootBounds
        flickableDirection: Flickable.HorizontalAndVerticalFlick
        clip: true
        onContentXChanged: root.updateViewport()
        onContentYChanged: root.updateViewport()
        onWidthChanged: root.updateViewport()
        onHeightChanged: root.updateViewport()
        Component.onCompleted: root.updateViewport()

        Item {
            id: canvas
            objectName: "canvas"
            x: gridModel.insetX
            y: gridModel.insetY
            width: gridModel.canvasWidth
            height: gridModel.canvasHeight

            MouseArea {
                objectName: "emptyCanvas"
                // Taps beside the tiles land here, in the scroll insets too.
                x: -gridModel.insetX
                y: -gridModel.insetY
                width: flick.contentWidth
                height: flick.contentHeight
                cursorShape: flick.dragging ? Qt.ClosedHandCursor : Qt.OpenHandCursor
                onClicked: gridModel.clearSelection()
            }

            Repeater {
                model: gridModel
                delegate: NodeTile {
                    objectName: "tile-" + model.nodeId
                    grid: gridModel
                    nodeId: model.nodeId
                    x: model.tileX
                    y: model.tileY
                    width: model.tileWidth
                    height: model.tileHeight
                    opacity: model.tileOpacity
                    onZoom: id => root.zoom(id)
                    Behavior on x { enabled: root.settled; NumberAnimation { duration: gridModel.moveMs; easing.type: Easing.OutCubic } }
                    Behavior on y { enabled: root.settled; NumberAnimation { duration: gridModel.moveMs; easing.type: Easing.OutCubic } }
                    Behavior on width { enabled: root.settled; NumberAnimation { duration: gridModel.moveMs; easing.type: Easing.OutCubic } }
                    Behavior on height { enabled: root.settled; NumberAnimation { duration: gridModel.moveMs; easing.type: Easing.OutCubic } }
                    Behavior on opacity { NumberAnimation { duration: gridModel.opacityMs } }
                }
            }

            TodayCapacityHull {
                objectName: "capacityHull"
                anchors.fill: parent
                visible: gridModel.showCapacityHull
                cells: gridModel.capacityCells
                columnWidth: gridModel.cellWidth
                rowHeight: gridModel.cellHeight
                gap: gridModel.cellGap
            }
        }
    }

    Column {
        objectName: "boardState"
        visible: gridModel.boardState !== "grid"
        anchors.centerIn: parent
        width: Math.min(440, root.width - 72)
        topPadding: 44
        bottomPadding: 44
        spacing: 0

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 68
            height: 68
            radius: 34
            color: gridModel.stateCircleColor

            BusyIndicator {
                objectName: "loadingSpinner"
                anchors.centerIn: parent
                visible: gridModel.boardState === "loading"
                running: visible
                width: 28
                height: 28
                palette.dark: Theme.primaryAccent
            }
            UiIcon {
                anchors.centerIn: parent
                visible: gridModel.boardState !== "loading"
                glyph: gridModel.stateIcon
                size: 32
                color: Theme.primaryAccent
            }
        }

        Item { width: 1; height: 24 }

        Text {
            objectName: "stateTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: gridModel.stateTitleKey === "" ? "" : Tr.t(gridModel.stateTitleKey, Tr.isGerman)
            font: Theme.styled(Theme.titleLarge, { letterSpacing: -0.3 })
            color: gridModel.stateTitleColor
        }

        Item { width: 1; height: 8 }

        Text {
            objectName: "stateHint"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: gridModel.stateHintKey === "" ? "" : Tr.t(gridModel.stateHintKey, Tr.isGerman)
            font: Theme.bodyMedium
            lineHeight: 1.45
            color: gridModel.stateHintColor
        }

        Item { width: 1; height: gridModel.stateButton === "create" ? 24 : 16; visible: gridModel.stateButton !== "" }

        UiFilledButton {
            objectName: "boardCreateButton"
            visible: gridModel.stateButton === "create"
            anchors.horizontalCenter: parent.horizontalCenter
            height: 40
            horizontalPadding: 16
            leadingIcon: "\ue13d"
            label: Tr.t("create_new_node", Tr.isGerman)
            labelFont: Theme.titleSmall
            textColor: gridModel.createTextColor
            tapAction: () => root.createNode()
        }

        UiHoverSurface {
            objectName: "clearFilterButton"
            visible: gridModel.stateButton === "clearFilter"
            anchors.horizontalCenter: parent.horizontalCenter
            horizontalPadding: 8
            verticalPadding: 8
            tapAction: () => gridModel.clearInProgressFilter()
            Text {
                text: Tr.t("in_progress_filter_clear", Tr.isGerman)
                font: Theme.titleSmall
                color: Theme.primaryAccent
            }
        }
    }
}
