import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The kit's slider: a 4 px track in one colour (the part below the value full, the rest faded),
// a round handle, stops every `stepSize`, and arrow keys. With `valueLabel` set, the text stands
// over the handle while it is dragged. A move by the user is reported through `moved`; the owner
// decides and sets `value`.
Slider {
    id: root

    property color color: Theme.primaryAccent
    // The opacity of the track beyond the value.
    property real trackAlpha: 0.2
    property string valueLabel

    snapMode: Slider.SnapAlways
    focusPolicy: Qt.StrongFocus
    implicitHeight: 28

    background: Rectangle {
        objectName: "sliderTrack"
        x: root.leftPadding
        y: root.topPadding + root.availableHeight / 2 - height / 2
        width: root.availableWidth
        height: 4
        radius: 2
        color: Theme.alpha(root.color, root.trackAlpha)

        Rectangle {
            objectName: "sliderFill"
            width: root.visualPosition * parent.width
            height: parent.height
            radius: 2
            color: root.color
        }
    }

    handle: Rectangle {
        objectName: "sliderHandle"
        x: root.leftPadding + root.visualPosition * (root.availableWidth - width)
        y: root.topPadding + root.availableHeight / 2 - height / 2
        width: 16
        height: 16
        radius: 8
        color: root.color
        border.width: root.visualFocus ? 2 : 0
        border.color: Theme.card

        Rectangle {
            objectName: "sliderValueLabel"
            visible: root.pressed && root.valueLabel.length > 0
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.top
            anchors.bottomMargin: 6
            width: label.implicitWidth + 12
            height: label.implicitHeight + 6
            radius: Theme.radiusControl
            color: Theme.card
            border.width: 1
            border.color: root.color

            Text {
                id: label
                anchors.centerIn: parent
                text: root.valueLabel
                font: Theme.styled(Theme.labelMedium, { weight: 600 })
                color: Theme.textPrimary
            }
        }
    }

    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
