import QtQuick
import Kirt

// One figure of the day overview: a swatch, plain or hatched, the duration and its label.
Row {
    id: root

    property color color
    property string value
    property string label
    property color valueColor: Theme.textPrimary
    property bool hatched: false
    property color hatchColor: Theme.alpha(Theme.textMuted, 0.45)

    spacing: 0

    Rectangle {
        objectName: "swatch"
        anchors.verticalCenter: parent.verticalCenter
        width: 10
        height: 10
        radius: 2
        color: root.color
        clip: true

        UiHatchFill {
            visible: root.hatched
            lineColor: root.hatchColor
            backgroundColor: root.color
            spacing: 3
        }
    }

    Item { width: 8; height: 1 }

    Text {
        objectName: "value"
        anchors.verticalCenter: parent.verticalCenter
        text: root.value
        font: Theme.titleMedium
        color: root.valueColor
    }

    Item { width: 4; height: 1 }

    Text {
        objectName: "label"
        anchors.verticalCenter: parent.verticalCenter
        text: root.label
        font: Theme.styled(Theme.labelMedium, { weight: 400 })
        color: Theme.textMuted
    }
}
