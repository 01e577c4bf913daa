import QtQuick
import Kirt

// The framed time of a meeting: a clock, the time text and, when given, the duration chip.
Rectangle {
    id: root

    property string text
    property string duration

    implicitHeight: 44
    radius: Theme.radiusControl
    color: "transparent"
    border.width: 1
    border.color: Theme.divider

    UiIcon {
        id: clock
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        glyph: "\ue087" // clock
        size: 16
        color: Theme.primaryAccent
    }
    Text {
        objectName: "meetingTime"
        x: 36
        anchors.verticalCenter: parent.verticalCenter
        width: root.width - x - (chip.visible ? chip.width + 20 : 12)
        text: root.text
        elide: Text.ElideRight
        font: Theme.styled(Theme.bodyMedium, { weight: 600 })
        color: Theme.textPrimary
    }
    Rectangle {
        id: chip
        objectName: "meetingDuration"
        visible: root.duration.length > 0
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        width: chipText.implicitWidth + 16
        height: 22
        radius: 11
        color: AppState.accentFillColor
        Text {
            id: chipText
            anchors.centerIn: parent
            text: root.duration
            font: Theme.styled(Theme.labelSmall, { weight: 600 })
            color: Theme.primaryAccent
        }
    }
}
