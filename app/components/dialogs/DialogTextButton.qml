import QtQuick
import Kirt

// A plain text button of the completion dialogs.
UiHoverSurface {
    id: root

    property string label
    property color textColor: Theme.textMuted

    horizontalPadding: 14
    verticalPadding: 8

    Text {
        text: root.label
        font.family: Theme.fontFamily
        font.pixelSize: 13
        font.weight: 600
        color: root.textColor
    }
}
