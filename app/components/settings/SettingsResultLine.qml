import QtQuick
import Kirt

// The result line of a settings card: a full-width box with an icon and the text, tinted and
// bordered in the line's colour. An empty message hides it.
Rectangle {
    id: root

    property string message
    property color tone: Theme.success
    property bool isError: false

    visible: root.message.length > 0
    implicitHeight: root.visible ? row.implicitHeight + 20 : 0
    radius: Theme.radiusControl
    color: Theme.alpha(root.tone, 0.12)
    border.width: 1
    border.color: Theme.alpha(root.tone, 0.45)

    Row {
        id: row
        x: 12
        y: 10
        width: root.width - 24
        spacing: 10

        UiIcon {
            glyph: root.isError ? "\ue077" : "\ue226" // circle-alert, circle-check
            size: 18
            color: root.tone
        }
        Text {
            objectName: "resultText"
            width: row.width - 28
            text: root.message
            wrapMode: Text.Wrap
            font: Theme.bodyMedium
            color: root.tone
        }
    }
}
