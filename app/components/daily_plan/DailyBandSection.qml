import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The day plan section of the home page: the header with the day's review and overview on top,
// below it the band and the backlog (side by side from 860 px, one under the other below, one
// at a time by a switch in a compact window), and over it all the detail panel of the selected
// node, sliding in from the right.
Item {
    id: root

    signal openZoom(string nodeId)

    readonly property alias model: sectionModel

    DailyBandSectionModel {
        id: sectionModel
        objectName: "sectionModel"
        rows: timeline.model
        sectionWidth: content.width
        windowWidth: root.Window.window ? root.Window.window.width : 1280
    }

    Item {
        id: content
        objectName: "sectionContent"
        readonly property real margin: sectionModel.compact ? 16 : 24
        width: Math.min(root.width - 2 * content.margin, 1180)
        height: root.height
        x: (root.width - content.width) / 2

        Column {
            id: head
            objectName: "headBlock"
            y: content.margin
            width: content.width
            spacing: 0

            DailyBandHeader {
                objectName: "header"
                width: head.width
                greeting: sectionModel.greeting
                notice: sectionModel.notice
                afterHours: sectionModel.afterHours
            }
            Item { width: 1; height: 16 }
            DayReviewPanel {
                objectName: "dayReview"
                width: head.width
                visible: sectionModel.isToday
            }
            Item { width: 1; height: 8; visible: sectionModel.isToday }
            DailyBandDayOverview {
                objectName: "overview"
                width: head.width
                windowMinutes: sectionModel.windowMinutes
                meetingMinutes: sectionModel.meetingMinutes
                taskMinutes: sectionModel.taskMinutes
                airMinutes: sectionModel.airMinutes
                overMinutes: sectionModel.overMinutes
                unusedMinutes: sectionModel.unusedMinutes
            }
        }

        Item {
            id: body
            objectName: "sectionBody"
            y: head.y + head.height + 20
            width: content.width
            height: Math.max(0, content.height - body.y)

            // Side by side: each column scrolls by itself.
            Flickable {
                id: bandScroll
                objectName: "bandScroll"
                visible: sectionModel.layoutMode === "wide"
                width: body.width - poolScroll.width - 20
                height: body.height
                contentWidth: width
                contentHeight: bandSlot.height + 24
                boundsBehavior: Flickable.StopAtBounds
                clip: true

                Item {
                    id: bandSlot
                    width: bandScroll.width
                    height: bandColumn.height
                }
            }
            Flickable {
                id: poolScroll
                objectName: "poolScroll"
                visible: sectionModel.layoutMode === "wide"
                x: body.width - width
                width: 440
                height: body.height
                contentWidth: width
                contentHeight: poolSlot.height + 24
                // The backlog scrolls its lines by itself; this only holds its place.
                interactive: contentHeight > height
                boundsBehavior: Flickable.StopAtBounds
                clip: true

                Item {
                    id: poolSlot
                    width: poolScroll.width
                    height: poolCard.height
                }
            }

            // One column that scrolls as a whole; in a compact window the switch picks the half.
            Flickable {
                id: oneScroll
                objectName: "oneScroll"
                visible: sectionModel.layoutMode !== "wide"
                width: body.width
                height: body.height
                contentWidth: width
                contentHeight: stack.height + 24
                boundsBehavior: Flickable.StopAtBounds
                clip: true

                Column {
                    id: stack
                    width: oneScroll.width
                    spacing: 0

                    UiSegmentedTrack {
                        objectName: "compactSwitch"
                        visible: sectionModel.layoutMode === "compact"
                        width: stack.width
                        expand: true
                        values: sectionModel.compactTabValues
                        labels: sectionModel.compactTabLabels
                        value: sectionModel.compactTab
                        changeAction: tab => sectionModel.compactTab = tab
                    }
                    Item { width: 1; height: 16; visible: sectionModel.layoutMode === "compact" }
                    Item {
                        id: stackBandSlot
                        width: stack.width
                        height: bandColumn.visible ? bandColumn.height : 0
                    }
                    Item { width: 1; height: 20; visible: sectionModel.layoutMode === "stacked" }
                    Item {
                        id: stackPoolSlot
                        width: stack.width
                        height: poolCard.visible ? poolCard.height : 0
                    }
                }
            }
        }
    }

    // The band and the backlog move between the layouts' places, so that each keeps its state.
    Item {
        id: bandColumn
        objectName: "bandColumn"
        parent: sectionModel.layoutMode === "wide" ? bandSlot : stackBandSlot
        width: parent ? parent.width : 0
        height: timeline.height
        visible: sectionModel.layoutMode !== "compact" || sectionModel.compactTab === "band"

        DailyBandTimeline {
            id: timeline
            objectName: "band"
            width: bandColumn.width
        }
    }
    Rectangle {
        id: poolCard
        objectName: "poolCard"
        parent: sectionModel.layoutMode === "wide" ? poolSlot : stackPoolSlot
        width: parent ? parent.width : 0
        // At most the section's height, so that its list scrolls within and makes items only
        // for the lines in sight, in the one scrolling column too.
        height: Math.min(pool.implicitHeight + 8, Math.max(body.height - 24, 240))
        visible: sectionModel.layoutMode !== "compact" || sectionModel.compactTab === "pool"
        color: Theme.card
        radius: Theme.radiusCard
        border.width: 1
        border.color: Theme.divider

        DailyBandPool {
            id: pool
            objectName: "pool"
            x: 4
            y: 4
            width: poolCard.width - 8
            height: poolCard.height - 8
            section: sectionModel
        }
    }

    StackView {
        id: panel
        objectName: "detailOverlay"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        width: Math.min(sectionModel.panelWidth, root.width)
        clip: true
        // Without a panel the section beneath takes the pointer.
        visible: sectionModel.selectedNodeId !== "" || panel.busy
        property string key: sectionModel.panelKey
        // Each panel is made for one node and keeps it: the one sliding out goes on showing its
        // node while the new one slides in.
        onKeyChanged: panel.show(false)
        Component.onCompleted: panel.show(true)

        // The detail panel is made by its address, so that a plan shown without a selection
        // loads none of its types.
        function show(first) {
            const nodeId = sectionModel.selectedNodeId
            const detail = nodeId !== ""
            const properties = detail ? { nodeId: nodeId, objectName: "bandDetailPanel" } : { nodeId: nodeId }
            const made = detail ? "qrc:/qt/qml/Kirt/components/detail/DetailSidebar.qml" : noPanel
            if (first)
                panel.push(made, properties, StackView.Immediate)
            else
                panel.replace(null, made, properties)
        }

        replaceEnter: Transition {
            ParallelAnimation {
                NumberAnimation { property: "x"; from: panel.width; to: 0; duration: sectionModel.panelSwapMs; easing.type: Easing.OutCubic }
                NumberAnimation { property: "opacity"; from: 0; to: 1; duration: sectionModel.panelSwapMs; easing.type: Easing.OutCubic }
            }
        }
        replaceExit: Transition {
            ParallelAnimation {
                NumberAnimation { property: "x"; from: 0; to: panel.width; duration: sectionModel.panelSwapMs; easing.type: Easing.InCubic }
                NumberAnimation { property: "opacity"; from: 1; to: 0; duration: sectionModel.panelSwapMs; easing.type: Easing.InCubic }
            }
        }
    }

    // The signals of the panel in view; one made by address has no handlers of its own.
    Connections {
        target: panel.currentItem
        ignoreUnknownSignals: true
        function onZoomRequested(id) { root.openZoom(id) }
        function onCloseRequested() { sectionModel.closeDetail() }
        function onSelectNodeRequested(id) { sectionModel.selectNode(id) }
    }
    Component {
        id: noPanel
        Item {
            objectName: "bandNoPanel"
            property string nodeId
        }
    }
}
