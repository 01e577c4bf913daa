import QtQuick
import QtQuick.Layouts
import Kirt

// The overview's trends: accounts (registered and active) and item activity per day, as two
// charts over the chosen range that share the hovered day.
Rectangle {
    id: root

    // The console whose metrics are drawn; none draws the empty card.
    property AdminDashboardModel dashboard: null
    readonly property alias model: trends

    implicitHeight: column.implicitHeight + 40
    radius: 16
    color: Theme.card
    border.width: 1
    border.color: Theme.divider

    AdminTrendsCardModel {
        id: trends
        objectName: "trendsModel"
        dashboard: root.dashboard
    }

    component Panel: Rectangle {
        id: panel

        property string icon
        property string title
        property string today
        property var legend: []
        property var chart: null
        property int hoverIndex: -1
        property var hoverAction: null
        property color fill: "transparent"

        implicitHeight: panelColumn.implicitHeight + 24
        radius: 12
        color: panel.fill
        border.width: 1
        border.color: Theme.alpha(Theme.divider, 0.5)

        Column {
            id: panelColumn
            x: 16
            y: 16
            width: panel.width - 32
            spacing: 12

            RowLayout {
                width: panelColumn.width
                spacing: 8
                UiIcon {
                    glyph: panel.icon
                    size: 16
                    color: Theme.primaryAccent
                }
                Text {
                    Layout.fillWidth: true
                    text: panel.title
                    font: Theme.titleSmall
                    color: Theme.textPrimary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    objectName: "panelToday"
                    text: panel.today
                    font: Theme.bodySmall
                    color: Theme.textMuted
                }
            }
            AdminChartLegend {
                width: panelColumn.width
                entries: panel.legend
            }
            AdminLineChart {
                objectName: "panelChart"
                width: panelColumn.width
                height: 220
                chart: panel.chart
                hoverIndex: panel.hoverIndex
                hoverAction: panel.hoverAction
            }
        }
    }

    Column {
        id: column
        x: 20
        y: 20
        width: root.width - 40
        spacing: 18

        Item {
            id: header
            readonly property bool oneLine: heading.implicitWidth + 12 + selector.width <= column.width
            width: column.width
            implicitHeight: header.oneLine ? Math.max(heading.implicitHeight, selector.height)
                                           : heading.implicitHeight + 12 + selector.height

            Row {
                id: heading
                y: header.oneLine ? (header.height - heading.implicitHeight) / 2 : 0
                width: Math.min(implicitWidth, column.width)
                spacing: 12
                UiIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: "\ue60d"
                    size: 20
                    color: Theme.primaryAccent
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        text: Tr.t("admin_trends_title", Tr.isGerman)
                        font: Theme.titleMedium
                        color: Theme.textPrimary
                    }
                    Text {
                        text: Tr.t("admin_trends_subtitle", Tr.isGerman)
                        font: Theme.styled(Theme.labelMedium, { weight: 400 })
                        color: Theme.textMuted
                    }
                }
            }
            AdminTimeframeSelector {
                id: selector
                objectName: "trendsRange"
                x: header.oneLine ? header.width - selector.width : 0
                y: header.oneLine ? (header.height - selector.height) / 2 : heading.implicitHeight + 12
                value: trends.range
                changeAction: (key) => trends.chooseRange(key)
            }
        }

        Text {
            objectName: "trendsEmpty"
            visible: trends.empty
            width: column.width
            topPadding: 32
            bottomPadding: 32
            horizontalAlignment: Text.AlignHCenter
            text: Tr.t("admin_series_empty", Tr.isGerman)
            font: Theme.bodyMedium
            color: Theme.textMuted
            wrapMode: Text.Wrap
        }

        Item {
            id: panels
            objectName: "trendsPanels"
            readonly property bool sideBySide: AdminLayout.sideBySide(column.width)
            readonly property real panelWidth: panels.sideBySide ? (column.width - 16) / 2 : column.width
            visible: !trends.empty
            width: column.width
            implicitHeight: panels.sideBySide ? Math.max(usersPanel.implicitHeight, itemsPanel.implicitHeight)
                                              : usersPanel.implicitHeight + 16 + itemsPanel.implicitHeight

            Panel {
                id: usersPanel
                objectName: "usersPanel"
                width: panels.panelWidth
                height: implicitHeight
                icon: "\ue1a4" // users
                title: Tr.t("admin_users_trend", Tr.isGerman)
                today: trends.todayUsers
                legend: trends.usersLegend
                chart: trends.usersChart
                hoverIndex: trends.hoverIndex
                hoverAction: (index) => trends.hover(index)
                fill: trends.panelFill
            }
            Panel {
                id: itemsPanel
                objectName: "itemsPanel"
                x: panels.sideBySide ? panels.panelWidth + 16 : 0
                y: panels.sideBySide ? 0 : usersPanel.height + 16
                width: panels.panelWidth
                height: implicitHeight
                icon: "\ue542"
                title: Tr.t("admin_items_trend", Tr.isGerman)
                today: trends.todayItems
                legend: trends.itemsLegend
                chart: trends.itemsChart
                hoverIndex: trends.hoverIndex
                hoverAction: (index) => trends.hover(index)
                fill: trends.panelFill
            }
        }

        Text {
            width: column.width
            text: Tr.t("admin_series_footnote", Tr.isGerman)
            font: Theme.bodySmall
            color: Theme.textMuted
            wrapMode: Text.Wrap
        }
    }
}
