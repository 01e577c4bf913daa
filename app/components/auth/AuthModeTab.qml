import QtQuick
import Kirt

// One segment of the sign-in card's task switch; the current one is raised and bold.
UiHoverSurface {
    id: root

    property string label

    height: 34
    radius: 8
    selectedColor: Theme.card

    Text {
        text: root.label
        font.family: Theme.fontFamily
        font.pixelSize: 14
        font.weight: root.selected ? 700 : 500
        color: root.selected ? Theme.textPrimary : Theme.textMuted
    }
}
