import QtQuick
import QtQuick.Controls.Basic
import Kirt

// A link of the legal footer; tapping it opens the page in the browser.
AbstractButton {
    id: root

    property string label
    signal openRequested()

    topPadding: 2
    bottomPadding: 2
    leftPadding: 0
    rightPadding: 0
    hoverEnabled: true
    onClicked: root.openRequested()

    contentItem: Text {
        text: root.label
        font: Theme.styled(Theme.bodySmall, { weight: 600, underline: root.hovered })
        color: Theme.primaryAccent
    }

    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
