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
        font: Theme.styled(Theme.labelMedium, { weight: 600 })
        color: root.textColor
    }
}
