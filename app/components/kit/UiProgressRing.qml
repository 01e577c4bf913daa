import QtQuick
import QtQuick.Controls.Basic
import Kirt

// A small progress ring with its label beside it: the ring in the accent colour, warning while
// behind and success once complete, with an optional tick where the goal's time stands. A
// tooltip text wraps the row in a tooltip.
Item {
    id: root

    property real progress: 0
    property string label
    // The share of the goal's time window that has passed, or undefined for no tick.
    property var pace: undefined
    property bool behind: false
    property string tooltip
    property real size: 20

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    ProgressRingModel {
        id: look
        progress: root.progress
        behind: root.behind
    }

    Row {
        id: row
        spacing: 4

        UiProgressRingPainter {
            objectName: "ringPainter"
            width: root.size
            height: root.size
            progress: look.fraction
            pace: root.pace
            arcColor: look.ringColor
            trackColor: look.trackColor
            tickColor: look.tickColor
        }
        Text {
            objectName: "ringLabel"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.label !== ""
            text: root.label
            font: Theme.styled(Theme.bodySmall, { weight: 600 })
            color: look.labelColor
        }
    }

    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered && root.tooltip.length > 0
    ToolTip.delay: Theme.tooltipDelayMs
    ToolTip.text: root.tooltip
}
