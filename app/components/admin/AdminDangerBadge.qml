import QtQuick
import Kirt

// The icon that leads a console question's title, on a circle of its colour at 15 %.
Rectangle {
    id: root

    property string glyph
    property color tint: Theme.danger

    implicitWidth: 32
    implicitHeight: 32
    radius: 16
    color: Theme.alpha(root.tint, 0.15)

    UiIcon {
        anchors.centerIn: parent
        glyph: root.glyph
        size: 18
        color: root.tint
    }
}
