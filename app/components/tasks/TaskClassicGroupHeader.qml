import QtQuick
import Kirt

// The header of one group of the classic list: chevron, name, count and summed effort. The
// whole line toggles the group; it has the page's colour, so rows passing beneath it while it
// is pinned do not show through.
Rectangle {
    id: root

    property string label
    property int count: 0
    property string minutesText
    property bool collapsed: false
    property bool isOverdue: false

    signal toggle()

    readonly property color tone: root.isOverdue ? Theme.danger : Theme.textMuted

    implicitHeight: 40
    color: Theme.page

    Row {
        x: 24
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6

        UiIcon {
            objectName: "groupChevron"
            anchors.verticalCenter: parent.verticalCenter
            glyph: "\ue06d" // chevron_down
            size: 14
            color: root.tone
            rotation: root.collapsed ? -90 : 0
            Behavior on rotation { NumberAnimation { duration: 120 } }
        }
        Text {
            objectName: "groupLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: root.label
            font: Theme.styled(Theme.labelMedium, { weight: 600 })
            color: root.tone
        }
        Text {
            objectName: "groupCount"
            anchors.verticalCenter: parent.verticalCenter
            text: root.count
            font: Theme.styled(Theme.labelMedium, { weight: 600 })
            color: root.tone
            opacity: 0.7
        }
    }

    Row {
        objectName: "groupEffort"
        visible: root.minutesText !== ""
        anchors.right: parent.right
        anchors.rightMargin: 24
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4

        UiIcon {
            anchors.verticalCenter: parent.verticalCenter
            glyph: "\ue1e0" // timer
            size: 12
            color: Theme.textMuted
        }
        Text {
            objectName: "groupMinutes"
            text: root.minutesText
            font: Theme.styled(Theme.bodySmall, { weight: 500 })
            color: Theme.textMuted
        }
    }

    MouseArea {
        objectName: "groupToggle"
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.toggle()
    }
}
