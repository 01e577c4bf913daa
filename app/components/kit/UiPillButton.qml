import QtQuick
import Kirt

// A small text button on a hover surface; a selected pill is filled and bolder.
UiHoverSurface {
    id: root

    property string label

    radius: Theme.radiusControl
    padding: 8
    horizontalPadding: 8
    verticalPadding: 8

    Text {
        text: root.label
        font: Theme.styled(Theme.bodySmall, { weight: root.selected ? 600 : 500 })
        color: root.selected ? Theme.textPrimary : Theme.textMuted
    }
}
