import QtQuick
import QtQuick.Controls.Basic
import Kirt

// Revenue per calendar month as bars in equally wide columns, the newest on the right: the
// amount over each bar, the month's short name under it and the month in full in a tooltip.
Item {
    id: root

    // The columns as the revenue tab computes them: amount, amountColor, barHeight, barColor,
    // shortName and tooltip.
    property var bars: []
    readonly property real columnWidth: root.bars.length > 0
                                        ? (root.width - 6 * (root.bars.length - 1)) / root.bars.length : 0

    implicitWidth: 400
    implicitHeight: 150 + 6 + monthMetrics.height

    FontMetrics {
        id: monthMetrics
        font: Theme.labelSmall
    }

    Row {
        spacing: 6

        Repeater {
            model: root.bars

            Item {
                id: monthColumn
                required property var modelData
                required property int index
                objectName: "monthColumn_" + monthColumn.index
                width: root.columnWidth
                height: root.implicitHeight

                Column {
                    id: slot
                    anchors.bottom: monthName.top
                    anchors.bottomMargin: 6
                    width: monthColumn.width
                    spacing: 4

                    Text {
                        objectName: "monthAmount"
                        width: slot.width
                        horizontalAlignment: Text.AlignHCenter
                        text: monthColumn.modelData.amount
                        font: Theme.styled(Theme.labelSmall, { weight: 600 })
                        color: monthColumn.modelData.amountColor
                        maximumLineCount: 1
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 6
                    }
                    // Rounded at the top only: the bottom corners are cut off below.
                    Item {
                        objectName: "monthBar"
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: Math.min(slot.width, 44)
                        height: monthColumn.modelData.barHeight
                        clip: true
                        Rectangle {
                            width: parent.width
                            height: parent.height + radius
                            radius: 4
                            color: monthColumn.modelData.barColor
                        }
                    }
                }
                Text {
                    id: monthName
                    objectName: "monthName"
                    anchors.bottom: parent.bottom
                    width: monthColumn.width
                    horizontalAlignment: Text.AlignHCenter
                    text: monthColumn.modelData.shortName
                    font: Theme.labelSmall
                    color: Theme.textMuted
                    maximumLineCount: 1
                    clip: true
                }
                HoverHandler { id: hover }
                ToolTip.visible: hover.hovered
                ToolTip.delay: Theme.tooltipDelayMs
                ToolTip.text: monthColumn.modelData.tooltip
            }
        }
    }
}
