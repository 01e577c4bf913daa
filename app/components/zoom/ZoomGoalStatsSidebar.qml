import QtQuick
import QtQuick.Controls.Basic
import Kirt

// How a goal stands: its progress with a status, the burn-up chart and its legend, six key
// figures and the subtasks done most recently. Follows every change of the state at once.
Rectangle {
    id: root

    property string goalId

    color: Theme.alpha(Theme.card, 0.35)

    ZoomGoalStatsModel {
        id: goalStats
        objectName: "goalStatsModel"
        goalId: root.goalId
    }

    Rectangle {
        width: 1
        height: parent.height
        color: Theme.divider
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        anchors.leftMargin: 1
        contentHeight: content.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: content
            x: 16
            y: 16
            width: scroller.width - 32

            UiSectionHeader {
                width: parent.width
                title: Tr.t("goal_stats_title", Tr.isGerman)
            }
            Item {
                width: parent.width
                height: Math.max(percent.implicitHeight, status.implicitHeight)

                Text {
                    id: percent
                    objectName: "headlinePercent"
                    text: goalStats.percent
                    font: Theme.styled(Theme.displayLarge, { weight: 600 })
                    color: Theme.textPrimary
                }
                Text {
                    id: status
                    objectName: "headlineStatus"
                    anchors.left: percent.right
                    anchors.leftMargin: 8
                    anchors.right: parent.right
                    anchors.baseline: percent.baseline
                    text: goalStats.status
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: Theme.styled(Theme.labelMedium, { weight: 600 })
                    color: goalStats.statusColor
                }
            }
            Item { width: 1; height: 12 }
            ZoomGoalBurnupChart {
                objectName: "burnupChart"
                width: parent.width
                stats: goalStats
            }
            Item { width: 1; height: 8 }
            Flow {
                objectName: "legend"
                width: parent.width
                spacing: 12

                ZoomGoalLegendItem {
                    objectName: "legendActual"
                    label: Tr.t("goal_chart_legend_actual", Tr.isGerman)
                    color: goalStats.chartColor
                    dashed: false
                }
                ZoomGoalLegendItem {
                    objectName: "legendIdeal"
                    visible: goalStats.idealLegend
                    label: Tr.t("goal_chart_legend_ideal", Tr.isGerman)
                    color: AppState.textMutedColor
                    dashed: true
                }
                ZoomGoalLegendItem {
                    objectName: "legendForecast"
                    visible: goalStats.forecastLegend
                    label: Tr.t("goal_chart_legend_forecast", Tr.isGerman)
                    color: goalStats.forecastColor
                    dashed: true
                }
            }
            Text {
                objectName: "noHistoryNote"
                visible: goalStats.noHistory
                width: parent.width
                topPadding: 8
                wrapMode: Text.WordWrap
                text: Tr.t("goal_chart_no_history", Tr.isGerman)
                font: Theme.bodySmall
                color: AppState.textMutedColor
            }
            Item { width: 1; height: 20 }
            UiSectionHeader {
                width: parent.width
                title: Tr.t("goal_stats_facts", Tr.isGerman)
            }
            Grid {
                id: tiles
                objectName: "tiles"
                width: parent.width
                columns: 2
                spacing: 8

                Repeater {
                    model: goalStats.tiles
                    delegate: ZoomGoalStatTile {
                        required property var modelData
                        objectName: "tile_" + modelData.key
                        width: (tiles.width - tiles.spacing) / 2
                        height: width / 1.6
                        label: modelData.label
                        value: modelData.value
                        subLabel: modelData.subLabel
                        valueColor: modelData.valueColor
                    }
                }
            }
            Column {
                objectName: "recentBlock"
                visible: goalStats.recent.length > 0
                width: parent.width

                Item { width: 1; height: 20 }
                UiSectionHeader {
                    width: parent.width
                    title: Tr.t("goal_stats_recent", Tr.isGerman)
                }
                Repeater {
                    model: goalStats.recent
                    delegate: Item {
                        id: recentRow
                        required property var modelData
                        objectName: "recent_" + modelData.id
                        width: parent.width
                        height: Math.max(recentTitle.implicitHeight, 14) + 8

                        UiIcon {
                            id: recentCheck
                            anchors.verticalCenter: parent.verticalCenter
                            glyph: "\ue06c" // check
                            size: 14
                            color: AppState.successColor
                        }
                        Text {
                            id: recentTitle
                            anchors.left: recentCheck.right
                            anchors.leftMargin: 8
                            anchors.right: recentDate.left
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            text: recentRow.modelData.title
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font: Theme.styled(Theme.labelMedium, { weight: 400 })
                            color: Theme.textPrimary
                        }
                        Text {
                            id: recentDate
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            text: recentRow.modelData.date
                            font: Theme.bodySmall
                            color: AppState.textMutedColor
                        }
                    }
                }
            }
        }
    }
}
