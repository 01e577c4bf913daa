import QtQuick
import Kirt

// One note of the list: title, a two-line preview and the meta line with the linked task, the
// date and the word count. The selected card sits on the card colour with a 3 px accent edge.
Rectangle {
    id: root

    property string noteId
    property string title
    property string preview
    property string meta
    property string taskId
    property string taskTitle
    property bool selected: false
    property color textColor: Theme.textPrimary
    property color mutedColor: Theme.textMuted

    signal tapped()
    signal openTask(string taskId)

    implicitHeight: column.implicitHeight + 24
    color: root.selected ? Theme.card : Theme.alpha(Theme.card, 0)
    UiColorBehavior on color { duration: 200 }

    Rectangle {
        objectName: "noteCardEdge"
        width: 3
        height: parent.height
        color: Theme.primary
        opacity: root.selected ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.divider
    }

    TapHandler {
        onTapped: root.tapped()
    }
    HoverHandler { cursorShape: Qt.PointingHandCursor }

    Column {
        id: column
        x: root.selected ? 13 : 16
        y: 12
        width: root.width - x - 16
        spacing: 4

        Text {
            objectName: "noteCardTitle"
            width: parent.width
            text: root.title
            elide: Text.ElideRight
            maximumLineCount: 1
            font: Theme.styled(Theme.titleSmall, { weight: 600 })
            color: root.textColor
        }
        Text {
            objectName: "noteCardPreview"
            width: parent.width
            text: root.preview
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            maximumLineCount: 2
            font: Theme.bodySmall
            color: root.mutedColor
        }
        Row {
            spacing: 8
            width: parent.width

            Row {
                objectName: "noteCardTask"
                visible: root.taskId.length > 0
                spacing: 4
                UiIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: "\ue16a" // square-check
                    size: 12
                    color: Theme.primaryAccent
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, column.width / 2)
                    text: root.taskTitle
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: Theme.labelSmall
                    color: Theme.primaryAccent
                }
                TapHandler {
                    onTapped: root.openTask(root.taskId)
                }
            }
            Text {
                objectName: "noteCardMeta"
                text: root.meta
                font: Theme.labelSmall
                color: root.mutedColor
            }
        }
    }
}
