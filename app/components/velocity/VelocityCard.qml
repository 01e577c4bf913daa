import QtQuick
import Kirt

// The frame every card of the velocity section shares: card colour, a thin divider-coloured
// border, rounded corners and 16 px inside. Its content stacks from the top.
Rectangle {
    id: root

    default property alias content: body.data

    implicitHeight: body.implicitHeight + 32
    color: Theme.card
    border.width: 1
    border.color: Theme.divider
    radius: 12

    Column {
        id: body
        x: 16
        y: 16
        width: root.width - 32
        spacing: 0
    }
}
