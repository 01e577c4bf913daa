import QtQuick
import QtQuick.Controls.Basic
import Kirt

// One entry of the section rail: the icon alone with the label as tooltip while the rail is
// collapsed, icon and label while it is expanded.
UiHoverSurface {
    id: root

    property string itemIcon
    property string label
    property color activeColor: Theme.primaryAccent
    property color idleColor: Theme.textMuted
    property bool expanded: AppState.navExpanded

    signal tapped()

    implicitHeight: 40
    implicitWidth: root.expanded ? row.implicitWidth + leftPadding + rightPadding : 40
    radius: 8
    leftPadding: root.expanded ? 9.5 : 0
    rightPadding: root.expanded ? 8 : 0
    alignment: root.expanded ? (Qt.AlignLeft | Qt.AlignVCenter) : Qt.AlignCenter
    tapAction: () => root.tapped()

    ToolTip.visible: !root.expanded && root.hovered
    ToolTip.delay: Theme.tooltipDelayMs
    ToolTip.text: root.label

    Row {
        id: row
        spacing: 12

        UiIcon {
            anchors.verticalCenter: parent.verticalCenter
            glyph: root.itemIcon
            size: 18
            color: root.selected ? root.activeColor : root.idleColor
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.expanded
            width: Math.max(0, root.availableWidth - 18 - 12)
            text: root.label
            elide: Text.ElideRight
            font: Theme.styled(Theme.titleSmall, { weight: root.selected ? 600 : 500 })
            color: root.selected ? Theme.textPrimary : root.idleColor
        }
    }
}
