import QtQuick
import Kirt

// A compact tile of one figure: an optional icon and the label on top, the value and an optional
// note below.
Rectangle {
    id: root

    property string label
    property string value
    property string note
    property string icon
    property real tileWidth: 112

    width: root.tileWidth
    implicitWidth: root.tileWidth
    implicitHeight: column.implicitHeight + 16
    radius: 8
    color: AdminLayout.boxFill(Theme.isDarkMode)
    border.width: 1
    border.color: Theme.alpha(Theme.divider, 0.6)

    Column {
        id: column
        x: 12
        y: 8
        width: root.width - 24
        spacing: 4

        Row {
            width: column.width
            spacing: 5
            UiIcon {
                id: tileIcon
                anchors.verticalCenter: parent.verticalCenter
                visible: root.icon.length > 0
                glyph: root.icon
                size: 12
                color: Theme.textMuted
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: column.width - (tileIcon.visible ? tileIcon.width + 5 : 0)
                text: root.label
                font: Theme.bodySmall
                color: Theme.textMuted
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        Row {
            width: column.width
            spacing: 6
            Text {
                id: tileValue
                width: Math.min(implicitWidth, column.width)
                text: root.value
                font: Theme.titleMedium
                color: Theme.textPrimary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                anchors.baseline: tileValue.baseline
                visible: root.note.length > 0
                width: Math.max(0, column.width - tileValue.width - 6)
                text: root.note
                font: Theme.bodySmall
                color: Theme.textMuted
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }
}
