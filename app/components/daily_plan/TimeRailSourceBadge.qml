import QtQuick
import QtQuick.Controls.Basic
import Kirt

// One calendar source beside the rail's date: a dot in the source's colour and its short name;
// the tooltip names the calendars.
Item {
    id: root

    property string label
    property color dotColor: Theme.primary
    property string tooltip

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    Row {
        id: row
        spacing: 4

        Rectangle {
            objectName: "badgeDot"
            anchors.verticalCenter: parent.verticalCenter
            width: 5
            height: 5
            radius: 2.5
            color: root.dotColor
        }
        Text {
            objectName: "badgeLabel"
            text: root.label
            font: Theme.labelSmall
            color: Theme.textMuted
        }
    }

    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered && root.tooltip.length > 0
    ToolTip.delay: Theme.tooltipDelayMs
    ToolTip.text: root.tooltip
}
