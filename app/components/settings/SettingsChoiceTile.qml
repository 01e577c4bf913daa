import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The shared tile of the design page's choices: the selection fill while chosen, the plain tile
// fill otherwise, activated by tap, Enter or Space.
UiHoverSurface {
    id: root

    property color tileFill: Theme.card

    radius: Theme.radiusControl
    horizontalPadding: 12
    alignment: Qt.AlignLeft | Qt.AlignVCenter

    background: Rectangle {
        radius: Theme.radiusControl
        color: root.selected ? root.selectedColor : root.hovered ? Theme.hoverFill : root.tileFill
        border.width: root.visualFocus ? 1.5 : 0
        border.color: Theme.primaryAccent
        UiColorBehavior on color {}
    }
}
