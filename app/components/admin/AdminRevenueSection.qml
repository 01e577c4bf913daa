import QtQuick
import QtQuick.Layouts
import Kirt

// The console's revenue tab: where its figures come from and the sync with the payment
// provider, the four key figures, the running totals over time and the revenue per month.
Item {
    id: root

    // The console whose summary is shown and which runs the sync; none shows the empty summary.
    property AdminDashboardModel dashboard: null
    readonly property alias model: revenue
    readonly property bool sideBySide: AdminLayout.sideBySide(root.width)

    implicitWidth: 960
    implicitHeight: column.implicitHeight

    AdminRevenueSectionModel {
        id: revenue
        objectName: "revenueModel"
        dashboard: root.dashboard
    }

    Column {
        id: column
        width: root.width
        spacing: 24

        Item {
            id: header
            readonly property bool oneLine: sourceText.implicitWidth + 24 + 12 + syncButton.implicitWidth <= column.width
            width: column.width
            implicitHeight: header.oneLine ? Math.max(sourceRow.implicitHeight, syncButton.implicitHeight)
                                           : sourceRow.implicitHeight + 8 + syncButton.implicitHeight

            RowLayout {
                id: sourceRow
                y: header.oneLine ? (header.height - sourceRow.implicitHeight) / 2 : 0
                width: header.oneLine ? sourceRow.implicitWidth : column.width
                spacing: 8
                UiIcon {
                    objectName: "sourceIcon"
                    glyph: revenue.sourceIcon
                    size: 16
                    color: revenue.sourceColor
                }
                Text {
                    id: sourceText
                    objectName: "sourceText"
                    Layout.fillWidth: !header.oneLine
                    text: revenue.sourceText
                    font: Theme.styled(Theme.labelMedium, { weight: 600 })
                    color: Theme.textMuted
                    wrapMode: Text.Wrap
                }
            }
            UiOutlinedButton {
                id: syncButton
                objectName: "syncButton"
                x: header.oneLine ? header.width - width : 0
                y: header.oneLine ? (header.height - height) / 2 : sourceRow.implicitHeight + 8
                label: Tr.t("admin_revenue_sync", Tr.isGerman)
                leadingIcon: "\ue145"
                color: Theme.textPrimary
                borderAlpha: 0.2
                horizontalPadding: 12
                verticalPadding: 8
                spinning: revenue.syncing
                enabled: !revenue.syncing
                tapAction: () => revenue.sync()
            }
        }

        GridLayout {
            id: cards
            objectName: "revenueCards"
            readonly property real cardWidth: root.sideBySide ? (column.width - 48) / 4 : column.width
            width: column.width
            columns: root.sideBySide ? 4 : 1
            columnSpacing: 16
            rowSpacing: 16

            Repeater {
                model: revenue.cards

                AdminMetricCard {
                    id: card
                    required property var modelData
                    objectName: "revenueCard_" + card.modelData.key
                    Layout.preferredWidth: cards.cardWidth
                    Layout.maximumWidth: cards.cardWidth
                    Layout.fillHeight: true
                    icon: card.modelData.icon
                    title: card.modelData.title
                    value: card.modelData.value
                    accent: card.modelData.color

                    Text {
                        objectName: "cardFirstLine"
                        width: parent.width
                        text: card.modelData.firstLine
                        font: Theme.styled(Theme.labelMedium, { weight: 600 })
                        color: Theme.textPrimary
                        wrapMode: Text.Wrap
                    }
                    Text {
                        objectName: "cardSecondLine"
                        width: parent.width
                        text: card.modelData.secondLine
                        font: Theme.bodySmall
                        color: Theme.textMuted
                        wrapMode: Text.Wrap
                    }
                }
            }
        }

        Item {
            id: charts
            objectName: "revenueCharts"
            readonly property real overTimeWidth: root.sideBySide ? (column.width - 16) * 3 / 5 : column.width
            width: column.width
            implicitHeight: root.sideBySide ? Math.max(overTime.implicitHeight, perMonth.implicitHeight)
                                            : overTime.implicitHeight + 16 + perMonth.implicitHeight

            Rectangle {
                id: overTime
                objectName: "overTimeCard"
                width: charts.overTimeWidth
                height: implicitHeight
                implicitHeight: overTimeColumn.implicitHeight + 40
                radius: 16
                color: Theme.card
                border.width: 1
                border.color: Theme.divider

                Column {
                    id: overTimeColumn
                    x: 20
                    y: 20
                    width: overTime.width - 40
                    spacing: 16

                    Item {
                        id: chartHeader
                        readonly property bool oneLine: chartTitle.implicitWidth + 12 + rangeSelector.width <= overTimeColumn.width
                        width: overTimeColumn.width
                        implicitHeight: chartHeader.oneLine ? Math.max(chartTitle.implicitHeight, rangeSelector.height)
                                                            : chartTitle.implicitHeight + 12 + rangeSelector.height
                        Row {
                            id: chartTitle
                            y: chartHeader.oneLine ? (chartHeader.height - chartTitle.implicitHeight) / 2 : 0
                            spacing: 12
                            UiIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                glyph: "\ue2a5"
                                size: 20
                                color: Theme.primaryAccent
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: Tr.t("admin_revenue_over_time", Tr.isGerman)
                                font: Theme.titleMedium
                                color: Theme.textPrimary
                            }
                        }
                        AdminTimeframeSelector {
                            id: rangeSelector
                            objectName: "revenueRange"
                            x: chartHeader.oneLine ? chartHeader.width - width : 0
                            y: chartHeader.oneLine ? (chartHeader.height - height) / 2 : chartTitle.implicitHeight + 12
                            value: revenue.range
                            changeAction: (key) => revenue.chooseRange(key)
                        }
                    }
                    AdminChartLegend {
                        objectName: "revenueLegend"
                        visible: revenue.legend.length > 0
                        width: overTimeColumn.width
                        entries: revenue.legend
                        labelWeight: 400
                    }
                    Text {
                        objectName: "chartEmpty"
                        visible: revenue.chartEmpty
                        width: overTimeColumn.width
                        topPadding: 32
                        bottomPadding: 32
                        horizontalAlignment: Text.AlignHCenter
                        text: Tr.t("admin_revenue_empty", Tr.isGerman)
                        font: Theme.bodyMedium
                        color: Theme.textMuted
                        wrapMode: Text.Wrap
                    }
                    AdminLineChart {
                        objectName: "revenueChart"
                        visible: !revenue.chartEmpty
                        width: overTimeColumn.width
                        height: 220
                        chart: revenue.chart
                        hoverIndex: revenue.hoverIndex
                        hoverAction: (index) => revenue.hover(index)
                        valueSuffix: " €"
                    }
                }
            }

            Rectangle {
                id: perMonth
                objectName: "monthsCard"
                x: root.sideBySide ? overTime.width + 16 : 0
                y: root.sideBySide ? 0 : overTime.height + 16
                width: root.sideBySide ? column.width - overTime.width - 16 : column.width
                height: implicitHeight
                implicitHeight: monthsColumn.implicitHeight + 40
                radius: 16
                color: Theme.card
                border.width: 1
                border.color: Theme.divider

                Column {
                    id: monthsColumn
                    x: 20
                    y: 20
                    width: perMonth.width - 40
                    spacing: 16

                    Row {
                        spacing: 12
                        UiIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            glyph: "\ue2a3"
                            size: 20
                            color: Theme.primaryAccent
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: Tr.t("admin_revenue_per_month", Tr.isGerman)
                            font: Theme.titleMedium
                            color: Theme.textPrimary
                        }
                    }
                    Text {
                        objectName: "monthsEmpty"
                        visible: revenue.monthsEmpty
                        width: monthsColumn.width
                        topPadding: 32
                        bottomPadding: 32
                        horizontalAlignment: Text.AlignHCenter
                        text: Tr.t("admin_revenue_empty", Tr.isGerman)
                        font: Theme.bodyMedium
                        color: Theme.textMuted
                        wrapMode: Text.Wrap
                    }
                    AdminMonthBars {
                        objectName: "monthBars"
                        visible: !revenue.monthsEmpty
                        width: monthsColumn.width
                        bars: revenue.monthBars
                    }
                }
            }
        }

        Text {
            objectName: "revenueFootnote"
            width: column.width
            text: revenue.footnote
            font: Theme.bodySmall
            color: Theme.textMuted
            wrapMode: Text.Wrap
        }
    }
}
