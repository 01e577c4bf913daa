import QtQuick
import Kirt

// One segment of the sign-in card's task switch; the current one is raised and bold.
UiHoverSurface {
    id: root

    property string label

    height: 34
    radius: 8
    // Raised above the track in both modes: the dark card is darker than the track's fill, so
    // dark mode lifts the segment with a lighter fill instead.
    selectedColor: Theme.isDarkMode ? Theme.alpha(Theme.textPrimary, 0.16) : Theme.card

    Text {
        text: root.label
        font: Theme.styled(Theme.titleSmall, { weight: root.selected ? 700 : 500 })
        color: root.selected ? Theme.textPrimary : Theme.textMuted
    }
}
