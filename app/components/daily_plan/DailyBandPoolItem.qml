import QtQuick
import QtQuick.Controls.Basic
import Kirt

// One line of the backlog: the chevron that opens its subtasks, its project's dot, the title
// with its facts, and at the right the figure of the sort key. A tap selects the task; it is
// dragged onto the band by its id, and in the compact layout its plus button appends it to the
// plan. A task already planned, kept here for its subtasks, is faint and stays put.
Item {
    id: root

    // The line as the section model gives it.
    property var item: ({ key: "", nodeId: "", title: "", color: "transparent", projectName: "", stars: 0, effortText: "", deadlineText: "", hasFacts: false, deadlineColor: "transparent", deadlineWeight: 400, metricText: "", metricColor: "transparent", metricWeight: 500, metricTooltip: "", indent: 2, hasChevron: false, expanded: false, planned: false, opacity: 1, draggable: false, showPlus: false, selected: false, fill: "transparent" })
    property DailyBandSectionModel section: null

    readonly property bool dragging: dragSource.dragging

    implicitHeight: box.height
    opacity: root.dragging ? 0.3 : root.item.opacity

    Rectangle {
        id: box
        objectName: "poolItemBox"
        width: root.width
        height: content.implicitHeight + 16
        // The dragged copy shows the box as a card of its own.
        color: root.dragging ? Theme.card : root.item.fill
        radius: root.dragging ? 12 : 0
        border.width: root.dragging ? 1 : 0
        border.color: Theme.divider

        Rectangle {
            objectName: "topBorder"
            width: box.width
            height: 1
            visible: !root.dragging
            color: Theme.alpha(Theme.divider, 0.7)
        }

        HoverHandler { cursorShape: Qt.PointingHandCursor }
        TapHandler {
            objectName: "selectTap"
            onTapped: if (root.section) root.section.selectPoolNode(root.item.nodeId)
        }

        Row {
            id: content
            objectName: "poolItemContent"
            x: root.item.indent
            y: 8
            width: box.width - root.item.indent - 8
            spacing: 0

            Item {
                width: 22
                height: 20

                UiHoverIconButton {
                    objectName: "chevron"
                    visible: root.item.hasChevron
                    icon: root.item.expanded ? "\ue06d" : "\ue06f" // chevron-down, chevron-right
                    size: 20
                    padding: 0
                    color: Theme.textMuted
                    tapAction: () => root.section.toggleExpand(root.item.nodeId)
                }
            }
            Item {
                width: 14
                height: 13

                Rectangle {
                    objectName: "projectDot"
                    x: 3
                    y: 5
                    width: 8
                    height: 8
                    radius: 4
                    color: root.item.color
                }
            }
            Item { width: 8; height: 1 }
            Column {
                id: texts
                width: content.width - 22 - 14 - 8 - 8 - metric.width - (plus.visible ? plus.width + 4 : 0)
                spacing: 2

                Text {
                    objectName: "poolItemTitle"
                    width: texts.width
                    text: root.item.title
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    lineHeight: 1.4
                    font: Theme.styled(Theme.bodyMedium, { weight: 500 })
                    color: Theme.textPrimary
                }
                Flow {
                    objectName: "facts"
                    width: texts.width
                    spacing: 8
                    visible: root.item.hasFacts

                    Text {
                        id: project
                        objectName: "factProject"
                        visible: root.item.projectName.length > 0
                        text: root.item.projectName
                        font: Theme.styled(Theme.bodySmall, { weight: 500 })
                        color: Theme.textMuted
                    }
                    Row {
                        id: stars
                        objectName: "factStars"
                        visible: root.item.stars > 0
                        height: 16
                        Repeater {
                            model: root.item.stars
                            UiStarGlyph {
                                y: 2
                                width: 12
                                height: 12
                                size: 12
                                filled: true
                                color: Theme.textPrimary
                            }
                        }
                    }
                    Text {
                        id: effort
                        objectName: "factEffort"
                        visible: root.item.effortText.length > 0
                        text: root.item.effortText
                        font: Theme.bodySmall
                        color: Theme.textMuted
                    }
                    Text {
                        id: deadline
                        objectName: "factDeadline"
                        visible: root.item.deadlineText.length > 0
                        text: root.item.deadlineText
                        font: Theme.styled(Theme.bodySmall, { weight: root.item.deadlineWeight })
                        color: root.item.deadlineColor
                    }
                }
            }
            Item { width: 8; height: 1 }
            Text {
                id: metric
                objectName: "metric"
                text: root.item.metricText
                font: Theme.styled(Theme.labelMedium, { weight: root.item.metricWeight })
                color: root.item.metricColor

                HoverHandler { id: metricHover }
                ToolTip.visible: metricHover.hovered && root.item.metricTooltip.length > 0
                ToolTip.delay: Theme.tooltipDelayMs
                ToolTip.text: root.item.metricTooltip
            }
            Item { visible: plus.visible; width: 4; height: 1 }
            UiHoverIconButton {
                id: plus
                objectName: "plus"
                visible: root.item.showPlus
                icon: "\ue13d" // plus
                size: 18
                padding: 4
                color: Theme.primaryAccent
                semanticLabel: root.section ? root.section.planAddLabel : ""
                tapAction: () => root.section.planAtEnd(root.item.nodeId)
            }
        }
    }

    DailyBandDragSource {
        id: dragSource
        objectName: "dragSource"
        anchors.fill: box
        z: -1
        enabled: root.item.draggable
        source: box
        payload: root.item.nodeId
        copyOpacity: 0.94
        raised: true
        horizontalOnly: root.section !== null && root.section.compact
    }
}
