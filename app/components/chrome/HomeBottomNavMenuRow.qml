import QtQuick
import Kirt

// One row of the bottom bar's "more" menu.
Row {
    id: root

    property string itemIcon
    property string label

    spacing: 12

    UiIcon {
        anchors.verticalCenter: parent.verticalCenter
        glyph: root.itemIcon
        size: 16
        color: Theme.textMuted
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: root.label
        font: Theme.bodyMedium
        color: Theme.textPrimary
    }
}
