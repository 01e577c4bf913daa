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
        font: Theme.styled(Theme.bodySmall, { weight: 600, letterSpacing: 0.6, capitalization: Font.AllUppercase })
        color: root.color
    }
}
