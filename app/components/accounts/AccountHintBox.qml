import QtQuick
import Kirt

// The setup notes of a well-known service above an account form: a title and numbered steps in
// the service's colour.
Rectangle {
    id: root

    property string title
    property string body
    property color accent: Theme.primary
    property color fill: "transparent"
    property color outline: "transparent"

    implicitHeight: column.implicitHeight + 24
    radius: Theme.radiusControl
    color: root.fill
    border.width: 0.8
    border.color: root.outline

    Row {
        x: 12
        y: 12
        width: root.width - 24
        spacing: 10

        UiIcon {
            glyph: "\ue0f9" // info
            size: 16
            color: root.accent
        }
        Column {
            id: column
            width: parent.width - 26
            spacing: 4
            Text {
                objectName: "hintTitle"
                width: parent.width
                text: root.title
                wrapMode: Text.Wrap
                font: Theme.styled(Theme.labelMedium, { weight: 600 })
                color: root.accent
            }
            Text {
                objectName: "hintBody"
                width: parent.width
                text: root.body
                wrapMode: Text.Wrap
                lineHeight: 1.25
                font: Theme.bodySmall
                color: Theme.textPrimary
            }
        }
    }
}
