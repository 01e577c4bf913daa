import QtQuick
import Kirt

// A tappable line naming a task or goal, with a subtitle and a coloured value on the right.
Rectangle {
    id: root

    property string title
    property string subtitle
    property string value
    property color valueColor: Theme.textMuted

    signal tapped()

    implicitHeight: texts.implicitHeight + 8
    radius: 8
    color: hover.hovered ? Theme.hoverFill : "transparent"

    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: root.tapped() }

    Column {
        id: texts
        x: 4
        y: 4
        width: root.width - 8 - valueText.implicitWidth - 8

        Text {
            width: parent.width
            elide: Text.ElideRight
            text: root.title
            font: Theme.labelMedium
            color: Theme.textPrimary
        }
        Text {
            visible: root.subtitle !== ""
            width: parent.width
            elide: Text.ElideRight
            text: root.subtitle
            font: Theme.bodySmall
            color: Theme.textMuted
        }
    }
    Text {
        id: valueText
        objectName: "lineValue"
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        text: root.value
        font: Theme.styled(Theme.labelMedium, { weight: 600 })
        color: root.valueColor
    }
}
