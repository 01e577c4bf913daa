import QtQuick
import Kirt

// Where a dragged group card would land: an empty box as high as that card, in the hover fill
// with an accent edge.
Rectangle {
    id: root

    implicitWidth: 320
    implicitHeight: 120
    radius: 12
    color: Theme.hoverFill
    border.width: 2
    border.color: Theme.primaryAccent
}
