import QtQuick
import Kirt

// A planned task on the band: the pill in its project's colour with the tick (a tap completes,
// a long press logs part of the work), the title and the detail line, the × that takes it off
// the plan. A tap selects the task. The row is dragged by its node id and takes a dropped task
// or break before itself, opening an insertion mark while one hovers.
Item {
    id: root

    // The row as the rows model gives it.
    property var row: ({ nodeId: "", title: "", prefix: "", detail: "", isNext: false, selected: false, projectColor: "transparent", pillFill: "transparent", projectName: "", showPace: false, pace: 1, paceDelta: 0, paceTooltip: "", topRadius: 16, bottomRadius: 16, height: 40, startMin: null, rest: false })
    property DailyBandRowsModel model: null

    readonly property bool hovering: drop.containsDrag

    implicitHeight: slot.height + frame.implicitHeight + 8

    Item {
        id: slot
        objectName: "insertionSlot"
        width: root.width
        height: root.hovering ? 16 : 0
        clip: true
        Behavior on height { NumberAnimation { duration: 120 } }

        Rectangle {
            x: 58
            y: 6
            width: root.width - 58
            height: 3
            radius: 2
            color: Theme.primaryAccent
        }
    }

    DailyBandRow {
        id: frame
        objectName: "taskFrame"
        y: slot.height
        width: root.width
        opacity: dragSource.dragging ? 0.3 : 1

        leading: DailyBandPill {
            objectName: "pill"
            width: 40
            height: root.row.height
            fillColor: root.row.pillFill
            borderColor: root.row.projectColor
            borderWidth: 1.5
            topRadius: root.row.topRadius
            bottomRadius: root.row.bottomRadius

            Rectangle {
                objectName: "tick"
                x: 10
                y: 8
                width: 20
                height: 20
                radius: 10
                color: Theme.page
                border.width: 2
                border.color: root.row.projectColor

                Accessible.role: Accessible.Button
                Accessible.name: Tr.t("daily_band_check", Tr.isGerman)

                TapHandler {
                    objectName: "tickTap"
                    gesturePolicy: TapHandler.ReleaseWithinBounds
                    onTapped: root.model.tick(root.row.nodeId)
                    onLongPressed: root.model.partialDone(root.row.nodeId)
                }
                HoverHandler { cursorShape: Qt.PointingHandCursor }
            }
        }

        content: Rectangle {
            objectName: "taskContent"
            height: Math.max(root.row.height, column.implicitHeight + 16)
            radius: 12
            color: root.row.selected ? AppState.selectedFillColor : "transparent"

            Column {
                id: column
                x: 12
                y: 8
                width: parent.width - 12 - 8 - remove.width - 4
                spacing: 0

                Text {
                    objectName: "taskTitle"
                    width: parent.width
                    text: root.row.title
                    wrapMode: Text.Wrap
                    lineHeight: 1.45
                    font: Theme.styled(Theme.bodyMedium, { weight: root.row.isNext ? 600 : 500 })
                    color: Theme.textPrimary
                }
                Flow {
                    width: parent.width
                    spacing: 0

                    Text {
                        objectName: "taskPrefix"
                        visible: root.row.prefix.length > 0
                        text: root.row.prefix
                        lineHeight: 1.45
                        font: Theme.styled(Theme.labelMedium, { weight: 600 })
                        color: Theme.primaryAccent
                    }
                    Text {
                        objectName: "taskDetail"
                        text: root.row.detail
                        lineHeight: 1.45
                        font: Theme.styled(Theme.labelMedium, { weight: 400 })
                        color: Theme.textMuted
                    }
                    Item {
                        visible: root.row.showPace
                        width: pace.implicitWidth + 8
                        height: pace.implicitHeight

                        VelocityPaceRing {
                            id: pace
                            objectName: "paceRing"
                            x: 8
                            y: 2
                            pace: root.row.pace
                            deltaMinutes: root.row.paceDelta
                            tooltip: root.row.paceTooltip
                        }
                    }
                    Row {
                        visible: root.row.projectName.length > 0
                        spacing: 0

                        Text {
                            text: " · "
                            lineHeight: 1.45
                            font: Theme.styled(Theme.labelMedium, { weight: 400 })
                            color: Theme.textMuted
                        }
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 8
                            height: 8
                            radius: 4
                            color: root.row.projectColor
                        }
                        Text {
                            objectName: "taskProject"
                            text: " " + root.row.projectName
                            lineHeight: 1.45
                            font: Theme.styled(Theme.labelMedium, { weight: 500 })
                            color: root.row.projectColor
                        }
                    }
                }
            }

            TapHandler {
                objectName: "selectTap"
                onTapped: root.model.select(root.row.nodeId)
            }

            UiHoverIconButton {
                id: remove
                objectName: "remove"
                anchors.right: parent.right
                anchors.rightMargin: 4
                y: 4
                icon: "\ue1b2" // x
                size: 16
                padding: 4
                color: Theme.alpha(Theme.textMuted, 0.7)
                tapAction: () => root.model.remove(root.row.nodeId)
            }
        }
    }

    DailyBandDragSource {
        id: dragSource
        objectName: "dragSource"
        y: frame.y
        width: root.width
        height: frame.height
        z: -1
        source: frame
        payload: root.row.nodeId
        horizontalOnly: root.model !== null && root.model.compact
    }

    DailyBandDropArea {
        id: drop
        objectName: "dropArea"
        anchors.fill: parent
        model: root.model
        kind: "task"
        targetId: root.row.nodeId
        startMin: root.row.startMin
    }
}
