import QtQuick
import Kirt

// One meeting of a block that merges several: its own tick, its times and titles, and (inside a
// block of the band) its own release button.
Item {
    id: root

    // { text, ticked, keys, checkLabel, releaseLabel }
    property var meeting: ({ text: "", ticked: false, keys: [], checkLabel: "", releaseLabel: "" })
    property bool canRelease: true
    property DailyBandRowsModel model: null

    implicitHeight: Math.max(line.implicitHeight, release.visible ? release.implicitHeight : 0)

    Rectangle {
        objectName: "meetingTick"
        anchors.verticalCenter: parent.verticalCenter
        width: 16
        height: 16
        radius: 8
        color: root.meeting.ticked ? Theme.textPrimary : Theme.page
        border.width: 1.5
        border.color: root.meeting.ticked ? Theme.textPrimary : Theme.textMuted

        UiIcon {
            anchors.centerIn: parent
            visible: root.meeting.ticked
            glyph: "\ue06c" // check
            size: 12
            color: Theme.page
        }

        Accessible.role: Accessible.Button
        Accessible.name: root.meeting.checkLabel

        TapHandler {
            gesturePolicy: TapHandler.ReleaseWithinBounds
            onTapped: root.model.setChecked(root.meeting.keys, root.meeting.ticked)
        }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
    }

    Text {
        id: line
        objectName: "meetingText"
        x: 24
        anchors.verticalCenter: parent.verticalCenter
        width: root.width - 24 - (release.visible ? release.width : 0)
        text: root.meeting.text
        elide: Text.ElideRight
        maximumLineCount: 1
        lineHeight: 1.45
        font: Theme.styled(Theme.bodyMedium, { weight: 500 })
        color: root.meeting.ticked ? Theme.textMuted : Theme.textPrimary
    }

    UiHoverIconButton {
        id: release
        objectName: "meetingRelease"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        visible: root.canRelease
        icon: "\ue10c" // lock-open
        size: 14
        padding: 4
        hoverColor: Theme.textPrimary
        semanticLabel: root.meeting.releaseLabel
        tapAction: () => root.model.release(root.meeting.keys)
    }
}
