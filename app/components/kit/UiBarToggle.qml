import QtQuick
import QtQuick.Controls.Basic
import Kirt

// A toolbar toggle: icon, label, an optional count and an optional small switch. With the
// switch the state shows in the switch, without it in the accent fill.
UiHoverSurface {
    id: root

    property string icon
    property string label
    property bool active: false
    property color activeColor: Theme.primary
    property int count: 0
    property string tooltip
    property bool showSwitch: false

    readonly property bool accentLabel: root.active && !root.showSwitch

    implicitHeight: 32
    radius: Theme.radiusControl
    horizontalPadding: 8
    selected: root.active && !root.showSwitch
    selectedColor: Theme.accentFill

    ToolTip.visible: root.hovered && root.tooltip.length > 0
    ToolTip.delay: Theme.tooltipDelayMs
    ToolTip.text: root.tooltip

    Row {
        spacing: 0

        UiIcon {
            anchors.verticalCenter: parent.verticalCenter
            glyph: root.icon
            size: 14
            color: root.active ? Theme.primaryAccent : Theme.textMuted
        }
        Item { width: 4; height: 1 }
        Text {
            objectName: "label"
            anchors.verticalCenter: parent.verticalCenter
            text: root.label
            font: Theme.styled(Theme.labelMedium, { weight: root.accentLabel ? 600 : 500 })
            color: !root.accentLabel ? Theme.textPrimary
                 : Theme.isDarkMode ? Theme.primaryAccent : Theme.primary
        }
        Item { width: 8; height: 1; visible: root.count > 0 }
        Text {
            objectName: "count"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.count > 0
            text: root.count
            font: Theme.styled(Theme.bodySmall, { weight: 600 })
            color: Theme.textMuted
        }
        Item { width: 8; height: 1; visible: root.showSwitch }
        Rectangle {
            objectName: "switchTrack"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.showSwitch
            width: 26
            height: 15
            radius: 8
            color: root.active ? root.activeColor : Theme.alpha(Theme.textMuted, 0.35)
            UiColorBehavior on color {}

            Rectangle {
                objectName: "switchKnob"
                width: 11
                height: 11
                radius: 5.5
                y: 2
                x: root.active ? parent.width - width - 2 : 2
                color: "white"
                Behavior on x { NumberAnimation { duration: Theme.hoverMs } }
            }
        }
    }
}
