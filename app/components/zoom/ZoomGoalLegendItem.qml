import QtQuick
import Kirt

// One entry of the burn-up chart's legend: a short solid or dashed bar and its name.
Row {
    id: root

    property string label
    property color color: AppState.textMutedColor
    property bool dashed: false

    spacing: 4

    Item {
        anchors.verticalCenter: parent.verticalCenter
        width: 16
        height: 2

        Rectangle {
            visible: !root.dashed
            anchors.fill: parent
            color: root.color
        }
        Repeater {
            model: root.dashed ? 3 : 0
            delegate: Rectangle {
                required property int index
                x: index * 6
                width: 4
                height: 2
                color: root.color
            }
        }
    }
    Text {
        text: root.label
        font: Theme.bodySmall
        color: AppState.textMutedColor
    }
}
