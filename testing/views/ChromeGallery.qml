import QtQuick
import Kirt

// A stand-in of the home page for reviewing the chrome together: rail or bottom bar, top bar,
// board header and the feedback button around an empty board.
Rectangle {
    id: root

    property string section: "canvas"
    property string boardMode: "canvas"
    readonly property bool compact: root.width < 720

    color: Theme.page

    HomeSectionRail {
        id: rail
        objectName: "galleryRail"
        visible: !root.compact
        height: root.height
        section: root.section
        boardMode: root.boardMode
    }

    Column {
        x: root.compact ? 0 : rail.width
        width: root.width - x

        HomeTopBar {
            objectName: "galleryTopBar"
            width: parent.width
            section: root.section
            boardMode: root.boardMode
        }
        HomeSectionHeader {
            objectName: "galleryHeader"
            width: parent.width
            visible: root.section === "canvas"
            boardViewMode: root.boardMode
        }
    }

    HomeBottomNav {
        objectName: "galleryBottomNav"
        visible: root.compact
        anchors.bottom: parent.bottom
        width: root.width
        section: root.section
    }

    ChatBubbleButton {
        objectName: "galleryBubble"
        visible: !root.compact
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 24
    }
}
