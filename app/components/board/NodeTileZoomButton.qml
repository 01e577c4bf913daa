import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The button that opens the zoom view, with a badge counting open subtasks or children.
Item {
    id: root

    property int badgeCount: 0
    property real badgeDiameter: 16
    property bool badgeWide: false
    property real badgeSidePadding: 2
    property real badgeFontSize: 9.5
    property string tooltip

    signal tapped()

    implicitWidth: icon.width + 8
    implicitHeight: icon.height + 4

    UiIcon {
        id: icon
        anchors.centerIn: parent
        glyph: "\ue113"
        size: 16
        color: Theme.textMuted
    }

    Rectangle {
        objectName: "zoomBadge"
        visible: root.badgeCount >= 1
        height: root.badgeDiameter
        width: root.badgeWide ? Math.max(root.badgeDiameter, count.implicitWidth * count.scale + 2 * root.badgeSidePadding) : root.badgeDiameter
        radius: root.badgeDiameter / 2
        color: Theme.textMuted
        border.width: 1.5
        border.color: Theme.card
        // Stands out past the button's top right corner.
        x: root.width - width + root.badgeDiameter / 2 - 2
        y: -(root.badgeDiameter / 2 - 2)

        Text {
            id: count
            anchors.centerIn: parent
            text: root.badgeCount
            color: Theme.onPrimaryButton
            // Fonts take whole pixels: the text is set at twice its size and drawn at half, so a
            // 9.5 px badge size stays 9.5 px instead of rounding to 10.
            font: Theme.styled(Theme.labelSmall, { weight: 600, scale: 2 * root.badgeFontSize / 11 })
            scale: 0.5
        }
    }

    MouseArea {
        id: area
        objectName: "zoomArea"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.tapped()
        ToolTip.visible: area.containsMouse && root.badgeCount >= 1
        ToolTip.text: root.tooltip
        ToolTip.delay: Theme.tooltipDelayMs
    }
}
