import QtQuick
import Kirt

// The small title above a section, with 4 px above and 8 px below.
Text {
    id: root

    property string title
    property color titleColor: Theme.textMuted

    topPadding: 4
    bottomPadding: 8
    text: root.title
    elide: Text.ElideRight
    font: Theme.styled(Theme.bodySmall, { weight: 600, letterSpacing: 0.1 })
    color: root.titleColor
}
