import QtQuick
import Kirt

// The small title above a section of the detail panel.
Item {
    id: root

    property string text
    property color color: Theme.textMuted

    width: parent ? parent.width : implicitWidth
    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight + 12

    Text {
        id: label
        y: 4
        text: root.text
        font.family: Theme.fontFamily
        font.pixelSize: 12
        font.weight: 600
        font.letterSpacing: 0.6
        font.capitalization: Font.AllUppercase
        color: root.color
    }
}
