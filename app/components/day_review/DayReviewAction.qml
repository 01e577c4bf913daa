import QtQuick
import Kirt

// A small bordered chip under an open task of the day review; a tap anywhere runs its action.
UiHoverSurface {
    id: root

    property string label
    property string icon
    property color iconColor: Theme.primary
    property var tapped: null

    tapAction: root.tapped
    radius: Theme.radiusControl
    horizontalPadding: 8
    verticalPadding: 4

    background: Rectangle {
        radius: root.radius
        color: root.fillColor
        border.width: root.focusHighlight ? 1.5 : 1
        border.color: root.focusHighlight ? Theme.primaryAccent : Theme.divider
    }

    Row {
        spacing: 4

        UiIcon {
            anchors.verticalCenter: parent.verticalCenter
            glyph: root.icon
            size: 13
            color: root.iconColor
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.label
            font: Theme.labelSmall
            color: Theme.textPrimary
        }
    }
}
