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
        font.family: Theme.fontFamily
        font.pixelSize: 12
        font.weight: 600
        font.underline: root.hovered
        color: Theme.primaryAccent
    }

    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
