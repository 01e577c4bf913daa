import QtQuick
import Kirt

// The colour key under a bar: a small rounded square and its label.
Row {
    id: root

    property color color: "transparent"
    property string label

    spacing: 4

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: 10
        height: 10
        radius: 2
        color: root.color
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: root.label
        font: Theme.bodySmall
        color: Theme.textMuted
    }
}
