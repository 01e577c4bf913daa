import QtQuick
import QtQuick.Controls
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
        width: root.badgeWide ? Math.max(root.badgeDiameter, count.implicitWidth + 2 * root.badgeSidePadding) : root.badgeDiameter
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
            font.pixelSize: Math.round(root.badgeFontSize)
            font.weight: Font.DemiBold
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 6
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
