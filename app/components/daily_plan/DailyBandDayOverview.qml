import QtQuick
import Kirt

// The day in figures: a bar of unused time, meetings, tasks and what is free or too much, the
// figures under it and, with meetings and tasks, their share of the day.
Rectangle {
    id: root

    property int windowMinutes
    property int meetingMinutes
    property int taskMinutes
    property int airMinutes
    property int overMinutes
    property int unusedMinutes

    readonly property DailyBandOverviewModel model: DailyBandOverviewModel {
        windowMinutes: root.windowMinutes
        meetingMinutes: root.meetingMinutes
        taskMinutes: root.taskMinutes
        airMinutes: root.airMinutes
        overMinutes: root.overMinutes
        unusedMinutes: root.unusedMinutes
        barWidth: bar.width
        availableWidth: body.width
        german: Tr.isGerman
    }

    implicitHeight: body.implicitHeight + 32
    color: Theme.card
    radius: Theme.radiusCard
    border.width: 1
    border.color: Theme.divider

    Column {
        id: body
        x: 16
        y: 16
        width: root.width - 32
        spacing: 12

        Rectangle {
            id: bar
            objectName: "bar"
            width: body.width
            height: 8
            radius: 4
            color: root.model.trackColor
            clip: true

            Row {
                Repeater {
                    model: 4

                    Item {
                        id: slot
                        required property int index
                        objectName: "segment" + slot.index
                        width: root.model.segmentWidths[slot.index] + root.model.segmentGaps[slot.index]
                        height: 8

                        Behavior on width { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }

                        Rectangle {
                            width: root.model.segmentWidths[slot.index]
                            height: 8
                            color: [root.model.trackColor, root.model.meetingsColor, root.model.tasksColor,
                                    root.model.lastColor][slot.index]
                            clip: true

                            UiHatchFill {
                                visible: slot.index === 0
                                lineColor: root.model.hatchLineColor
                                backgroundColor: root.model.trackColor
                                spacing: 4
                            }
                        }
                    }
                }
            }
        }

        Item {
            id: arrangement
            width: body.width
            // The figures' last line carries no gap below it.
            readonly property real figuresHeight: Math.max(0, figures.height - 8)

            height: root.model.wide || !share.visible ? Math.max(figuresHeight, share.visible ? share.height : 0)
                                                      : figuresHeight + 12 + share.height

            Flow {
                id: figures
                objectName: "figures"
                // 24 px between figures, 8 px between lines: each cell carries its own margins.
                width: (root.model.wide && share.visible ? arrangement.width - share.width : arrangement.width) + 24
                spacing: 0

                Repeater {
                    model: root.model.figures

                    Item {
                        id: cell
                        required property var modelData
                        objectName: "figure"
                        width: figure.implicitWidth + 24
                        height: figure.implicitHeight + 8

                        DailyBandOverviewFigure {
                            id: figure
                            color: cell.modelData.color
                            value: cell.modelData.value
                            label: cell.modelData.label
                            valueColor: cell.modelData.valueColor
                            hatched: cell.modelData.hatched
                            hatchColor: root.model.hatchLineColor
                        }
                    }
                }
            }

            Column {
                id: share
                objectName: "share"
                visible: root.model.showShare
                x: root.model.wide ? arrangement.width - share.width : 0
                y: root.model.wide ? 0 : arrangement.figuresHeight + 12
                width: 200
                spacing: 4

                Row {
                    width: share.width
                    height: 6
                    spacing: 0

                    Rectangle {
                        objectName: "shareMeetings"
                        visible: root.model.showMeetingsPart
                        width: (share.width - (root.model.showShareGap ? 2 : 0)) * root.model.meetingsPercent / 100
                        height: 6
                        radius: 3
                        color: root.model.meetingsColor
                    }
                    Item {
                        visible: root.model.showShareGap
                        width: 2
                        height: 6
                    }
                    Rectangle {
                        objectName: "shareTasks"
                        visible: root.model.showTasksPart
                        width: (share.width - (root.model.showShareGap ? 2 : 0)) * root.model.tasksPercent / 100
                        height: 6
                        radius: 3
                        color: root.model.tasksColor
                    }
                }

                Item {
                    width: share.width
                    height: meetingsShare.height

                    DailyBandOverviewShare {
                        id: meetingsShare
                        objectName: "meetingsShare"
                        percent: root.model.meetingsPercent
                        label: root.model.meetingsLabel
                    }
                    DailyBandOverviewShare {
                        objectName: "tasksShare"
                        anchors.right: parent.right
                        percent: root.model.tasksPercent
                        label: root.model.tasksLabel
                    }
                }
            }
        }
    }
}
