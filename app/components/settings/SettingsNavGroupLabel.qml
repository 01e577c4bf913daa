import QtQuick
import Kirt

// The heading of a group in the settings navigation.
Text {
    id: root

    property string label

    text: root.label
    elide: Text.ElideRight
    font: Theme.styled(Theme.bodySmall, { weight: 600, letterSpacing: 0.1 })
    color: Theme.textMuted
}
