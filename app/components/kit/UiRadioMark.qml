import QtQuick
import Kirt

// A 20 px radio mark; the row around it takes the tap.
Rectangle {
    id: root

    property bool selected: false

    implicitWidth: 20
    implicitHeight: 20
    radius: 10
    color: Theme.card
    border.width: root.selected ? 2 : 1.5
    border.color: root.selected ? Theme.primaryAccent : Theme.textMuted

    Rectangle {
        objectName: "dot"
        anchors.centerIn: parent
        visible: root.selected
        width: 10
        height: 10
        radius: 5
        color: Theme.primaryAccent
    }
}
