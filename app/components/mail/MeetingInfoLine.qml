import QtQuick
import Kirt

// One line of a meeting window's body: a small symbol and a text.
Row {
    id: root

    property string icon
    property string text

    spacing: 10

    UiIcon {
        glyph: root.icon
        size: 16
        color: Theme.textMuted
    }
    Text {
        width: root.width - 26
        text: root.text
        wrapMode: Text.Wrap
        font: Theme.bodyMedium
        color: Theme.textPrimary
    }
}
