import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The work pace as a small ring and the paced minutes less the estimate beside it; hovering
// shows the task's pace tooltip.
Item {
    id: root

    property real pace: 1
    property int deltaMinutes: 0
    property string tooltip

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    VelocityPaceRingModel {
        id: look
        objectName: "paceLook"
        pace: root.pace
        deltaMinutes: root.deltaMinutes
    }

    Row {
        id: row
        spacing: 4

        UiProgressRingPainter {
            objectName: "paceRing"
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 14
            progress: look.fraction
            arcColor: look.color
            trackColor: look.trackColor
            tickColor: "transparent"
        }
        Text {
            objectName: "paceLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: look.label
            font: Theme.styled(Theme.bodySmall, { weight: 600 })
            color: look.color
        }
    }

    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered && root.tooltip.length > 0
    ToolTip.delay: Theme.tooltipDelayMs
    ToolTip.text: root.tooltip
}
