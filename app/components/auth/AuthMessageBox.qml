import QtQuick
import Kirt

// The error or success line of the sign-in card: an icon and the text on a 12 % fill of the
// tone.
Rectangle {
    id: root

    property string message
    property color tone: Theme.danger
    property string iconName: "circle_alert"

    implicitHeight: row.implicitHeight + 20
    radius: 8
    color: Theme.alpha(root.tone, 0.12)

    Row {
        id: row
        x: 12
        y: 10
        width: root.width - 24
        spacing: 10
        UiIcon {
            size: 18
            glyph: KirtIcons.tagIcon(root.iconName)
            color: root.tone
        }
        Text {
            objectName: "messageText"
            width: row.width - 28
            text: root.message
            wrapMode: Text.WordWrap
            font: Theme.bodyMedium
            color: root.tone
        }
    }
}
