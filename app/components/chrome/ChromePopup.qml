import QtQuick
import QtQuick.Controls.Basic
import Qt5Compat.GraphicalEffects
import Kirt

// The drop-down of the home chrome's buttons: a card with a border and the overlay shadow.
// Entries go into its column; an entry that should close it calls close() itself.
Popup {
    id: root

    property real radius: 12
    property color borderColor: Theme.divider
    property real borderWidth: 1
    property color backgroundColor: Theme.card
    property color shadowColor: Theme.overlayShadow.color
    default property alias entries: column.data

    padding: 0
    // Kept inside the window, so a menu opened at the foot of the rail moves up.
    margins: 8
    topPadding: 6
    bottomPadding: 6
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    contentItem: Column {
        id: column
        width: root.availableWidth
    }

    background: Rectangle {
        color: root.backgroundColor
        radius: root.radius
        border.width: root.borderWidth
        border.color: root.borderColor
        layer.enabled: true
        layer.effect: DropShadow {
            color: root.shadowColor
            verticalOffset: Theme.overlayShadow.offsetY
            radius: Theme.overlayShadow.blur
            samples: 2 * Theme.overlayShadow.blur + 1
            transparentBorder: true
        }
    }
}
