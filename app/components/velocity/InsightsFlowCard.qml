import QtQuick
import QtQuick.Controls.Basic
import Kirt

// Tasks created against tasks completed over the last eight weeks, oldest on the left.
InsightsCard {
    id: root

    property var figures: ({ period: "", bars: [] })
    property real barHeight: 72

    title: Tr.t("insights_flow", Tr.isGerman)
    period: root.figures.period

    Row {
        objectName: "flowChart"
        width: parent.width

        Repeater {
            model: root.figures.bars
            delegate: Item {
                id: column
                required property var modelData
                width: (root.width - 32) / Math.max(1, root.figures.bars.length)
                height: root.barHeight + 4 + weekText.implicitHeight

                HoverHandler { id: columnHover }
                ToolTip.visible: columnHover.hovered
                ToolTip.delay: Theme.tooltipDelayMs
                ToolTip.text: column.modelData.tooltip

                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: root.barHeight - height
                    height: root.barHeight
                    spacing: 2

                    Rectangle {
                        objectName: "createdBar"
                        anchors.bottom: parent.bottom
                        width: 9
                        height: column.modelData.createdHeight
                        radius: 2
                        color: Theme.alpha(Theme.textMuted, 0.45)
                    }
                    Rectangle {
                        objectName: "completedBar"
                        anchors.bottom: parent.bottom
                        width: 9
                        height: column.modelData.completedHeight
                        radius: 2
                        color: Theme.primaryAccent
                    }
                }
                Text {
                    id: weekText
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: root.barHeight + 4
                    text: column.modelData.week
                    font: Theme.labelSmall
                    color: Theme.textMuted
                }
            }
        }
    }
    Item { width: 1; height: 8 }
    Row {
        spacing: 16

        VelocityBarLegend {
            color: Theme.alpha(Theme.textMuted, 0.45)
            label: Tr.t("insights_flow_new", Tr.isGerman)
        }
        VelocityBarLegend {
            color: Theme.primaryAccent
            label: Tr.t("insights_flow_done", Tr.isGerman)
        }
    }
}
