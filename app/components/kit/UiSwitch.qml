import QtQuick
import Kirt

// A small on/off switch: a white thumb on a track in the accent colour while on. A tap asks
// for the other value; the owner decides and sets `checked`.
Item {
    id: root

    property bool checked: false
    property color onColor: Theme.primaryAccent

    signal toggled(bool value)

    implicitWidth: 36
    implicitHeight: 20
    activeFocusOnTab: true

    Keys.onSpacePressed: root.toggled(!root.checked)

    Rectangle {
        objectName: "switchTrack"
        anchors.fill: parent
        radius: height / 2
        color: root.checked ? root.onColor : Theme.alpha(Theme.textMuted, 0.35)
        border.width: root.activeFocus ? 2 : 0
        border.color: Theme.alpha(root.onColor, 0.5)
        UiColorBehavior on color {}

        Rectangle {
            objectName: "switchThumb"
            width: parent.height - 4
            height: width
            radius: width / 2
            y: 2
            x: root.checked ? parent.width - width - 2 : 2
            color: "white"
            Behavior on x { NumberAnimation { duration: Theme.hoverMs } }
        }
    }

    HoverHandler { cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: root.toggled(!root.checked) }
}
