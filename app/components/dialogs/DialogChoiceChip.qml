import QtQuick
import Kirt

// One choice of a chip row: outlined, tinted in the accent colour while chosen.
UiHoverSurface {
    id: root

    property string label
    property string icon

    radius: Theme.radiusPill
    horizontalPadding: 12
    verticalPadding: 6
    selectedColor: Theme.alpha(Theme.primary, 0.14)
    background: Rectangle {
        radius: root.radius
        color: root.fillColor
        border.width: root.focusHighlight ? 1.5 : 1
        border.color: root.focusHighlight || root.selected ? Theme.primaryAccent : Theme.divider
    }

    Row {
        spacing: 6

        UiIcon {
            visible: root.icon.length > 0
            glyph: root.icon
            size: 13
            color: root.selected ? Theme.primaryAccent : Theme.textMuted
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: root.label
            font: Theme.styled(Theme.bodySmall, { weight: root.selected ? 600 : 500 })
            color: root.selected ? Theme.primaryAccent : Theme.textSecondary
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
