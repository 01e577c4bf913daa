import QtQuick
import Kirt

// The look of a drop zone while files hover over it: the zone tinted in the accent colour with
// a 2 px border and, centred, a pill with a file icon and the zone's label. It never takes the
// pointer, so the view under it works as before.
Item {
    id: root

    // Files hover over the zone.
    property bool hovered: false
    property color accent: Theme.primaryAccent
    property color fill: "transparent"
    property string label
    property real borderRadius: 0

    anchors.fill: parent
    visible: root.hovered

    Rectangle {
        objectName: "dropOverlay"
        anchors.fill: parent
        radius: root.borderRadius
        color: root.fill
        border.width: 2
        border.color: root.accent
    }

    Rectangle {
        id: pill
        objectName: "dropPill"
        anchors.centerIn: parent
        width: Math.min(pillIcon.width + 4 + pillLabel.implicitWidth + 16, root.width - 8)
        height: pillLabel.implicitHeight + 8
        radius: height / 2
        color: root.accent

        UiIcon {
            id: pillIcon
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            glyph: KirtIcons.tagIcon("file")
            size: 12
            color: "white"
        }
        Text {
            id: pillLabel
            objectName: "dropLabel"
            x: pillIcon.x + pillIcon.width + 4
            width: pill.width - x - 8
            anchors.verticalCenter: parent.verticalCenter
            text: root.label
            color: "white"
            font: Theme.styled(Theme.bodySmall, { weight: 600 })
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }
}
