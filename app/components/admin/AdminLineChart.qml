import QtQuick
import QtQuick.Layouts
import Kirt

// The console's line chart: days along, whole numbers up, and the hovered day's read-out above
// the painting. The chart keeps no state: its owner holds the hovered day, passes it in and is
// told of every day the pointer reaches (-1 when it leaves).
Item {
    id: root

    // An AdminChartData of a console model.
    property var chart: null
    property int hoverIndex: -1
    property var hoverAction: null
    property string valueSuffix: ""
    readonly property alias painter: painter

    implicitWidth: 400
    implicitHeight: 220

    function report(x) {
        if (root.hoverAction)
            root.hoverAction(painter.indexAt(x));
    }

    AdminLineChartPainter {
        id: painter
        objectName: "chartPainter"
        anchors.fill: parent
        // The painter reaches 20 pixels left of the chart, where long value labels end.
        anchors.leftMargin: -20
        chart: root.chart
        hoverIndex: root.hoverIndex
        gridColor: Theme.divider
        labelColor: Theme.textMuted
        dotRingColor: Theme.card
        fontFamily: Theme.labelSmall.family
        isGerman: Tr.isGerman
        valueSuffix: root.valueSuffix
    }

    MouseArea {
        objectName: "chartHoverArea"
        anchors.fill: parent
        hoverEnabled: true
        onPositionChanged: (mouse) => root.report(mouse.x)
        onPressed: (mouse) => root.report(mouse.x)
        onExited: if (root.hoverAction) root.hoverAction(-1)
    }

    Rectangle {
        id: readout
        objectName: "chartReadout"
        visible: painter.readout.shown
        x: painter.readout.left
        y: 0
        z: 2
        width: 190
        height: readoutColumn.implicitHeight + 16
        radius: 8
        color: Theme.card
        border.width: 1
        border.color: Theme.divider

        UiShadow {
            anchors.fill: parent
            z: -1
            radius: readout.radius
            color: Theme.raisedShadow.color
            offsetX: Theme.raisedShadow.offsetX
            offsetY: Theme.raisedShadow.offsetY
            blur: Theme.raisedShadow.blur
        }

        Column {
            id: readoutColumn
            x: 8
            y: 8
            width: readout.width - 16
            spacing: 4

            Text {
                objectName: "readoutTitle"
                width: readoutColumn.width
                text: painter.readout.title
                font: Theme.styled(Theme.bodySmall, { weight: 600 })
                color: Theme.textMuted
                elide: Text.ElideRight
            }
            Repeater {
                model: painter.readout.rows

                Column {
                    id: readoutRow
                    required property var modelData
                    required property int index
                    objectName: "readoutRow_" + readoutRow.index
                    width: readoutColumn.width
                    spacing: 4

                    RowLayout {
                        width: readoutRow.width
                        spacing: 6
                        Rectangle {
                            implicitWidth: 10
                            implicitHeight: 3
                            radius: 2
                            color: readoutRow.modelData.color
                        }
                        Text {
                            Layout.fillWidth: true
                            text: readoutRow.modelData.label
                            font: Theme.styled(Theme.labelMedium, { weight: 400 })
                            color: Theme.textMuted
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        Text {
                            objectName: "readoutValue"
                            text: readoutRow.modelData.value
                            font: Theme.styled(Theme.labelMedium, { weight: 600 })
                            color: Theme.textPrimary
                        }
                    }
                    Text {
                        objectName: "readoutDetail"
                        visible: text.length > 0
                        width: readoutRow.width
                        leftPadding: 16
                        text: readoutRow.modelData.detail
                        font: Theme.bodySmall
                        color: Theme.textMuted
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }
}
