import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The measured velocity: the big figure with its trend or why it is preliminary, the applied
// rate when it is bounded, and the weekly chart.
VelocityCard {
    id: root

    property var figures: ({ figure: "", figureColor: "transparent", note: "", applied: "", tooltip: "" })
    property var chartValues: []
    property var chartLabels: []

    Row {
        spacing: 6

        Text {
            text: Tr.t("velocity_your", Tr.isGerman)
            font: Theme.labelMedium
            color: Theme.textMuted
        }
        UiIcon {
            objectName: "headlineInfo"
            anchors.verticalCenter: parent.verticalCenter
            glyph: "\ue0f9" // info
            size: 12
            color: Theme.textMuted

            HoverHandler { id: infoHover }
            ToolTip.visible: infoHover.hovered
            ToolTip.delay: Theme.tooltipDelayMs
            ToolTip.text: root.figures.tooltip
        }
    }

    FontMetrics {
        id: noteMetrics
        font: Theme.labelMedium
    }

    Item {
        width: parent.width
        height: Math.max(figure.implicitHeight, note.implicitHeight)

        Text {
            id: figure
            objectName: "headlineFigure"
            anchors.bottom: parent.bottom
            text: root.figures.figure
            font: Theme.styled(Theme.displayLarge, { weight: 600 })
            color: root.figures.figureColor
        }
        Text {
            id: note
            objectName: "headlineNote"
            anchors.left: figure.right
            anchors.leftMargin: 8
            anchors.right: parent.right
            // Its last line sits on the figure's baseline, however many lines it wraps to.
            anchors.bottom: parent.bottom
            anchors.bottomMargin: Math.max(0, figure.height - figure.baselineOffset - noteMetrics.descent)
            text: root.figures.note
            wrapMode: Text.Wrap
            font: Theme.labelMedium
            color: Theme.textMuted
        }
    }

    Text {
        objectName: "headlineApplied"
        visible: root.figures.applied !== ""
        width: parent.width
        text: root.figures.applied
        font: Theme.bodySmall
        color: Theme.textMuted
    }

    Item { width: 1; height: 16 }

    VelocityLineChart {
        objectName: "headlineChart"
        width: parent.width
        height: 160
        values: root.chartValues
        labels: root.chartLabels
    }
}
