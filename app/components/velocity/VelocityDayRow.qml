import QtQuick
import Kirt

// One day of an open week: weekday and date with a small bar of its share, the day's figures,
// and when expanded the tasks completed on it.
Column {
    id: root

    property var day: ({ label: "", free: "", done: "", doneNote: "", ratio: "", barShare: 0, tasks: [] })

    signal toggle()

    spacing: 0

    Item {
        objectName: "dayLine"
        width: parent.width
        height: columns.implicitHeight + 16

        HoverHandler { cursorShape: Qt.PointingHandCursor }
        TapHandler { onTapped: root.toggle() }

        VelocityRowColumns {
            id: columns
            x: 24
            y: 8
            width: parent.width - 32
            free: root.day.free
            done: root.day.done
            doneNote: root.day.doneNote
            ratio: root.day.ratio

            Column {
                width: parent.width
                spacing: 4

                Text {
                    width: parent.width
                    elide: Text.ElideRight
                    text: root.day.label
                    font: Theme.labelMedium
                    color: Theme.textPrimary
                }
                Item {
                    width: 140
                    height: 5

                    Rectangle {
                        anchors.fill: parent
                        radius: 2
                        color: Theme.alpha(Theme.textMuted, 0.18)
                    }
                    Rectangle {
                        objectName: "dayBarFill"
                        width: parent.width * root.day.barShare
                        height: parent.height
                        radius: 2
                        color: Theme.primaryAccent
                    }
                }
            }
        }
    }

    Repeater {
        model: root.day.tasks
        delegate: Item {
            required property var modelData
            width: root.width
            height: taskRow.implicitHeight + 4

            Row {
                id: taskRow
                x: 44
                y: 2
                width: parent.width - 52
                spacing: 8

                UiIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: "\ue06c" // check
                    size: 12
                    color: Theme.primaryAccent
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, taskRow.width - 20 - estimate.implicitWidth - 8)
                    elide: Text.ElideRight
                    text: modelData.title
                    font: Theme.labelMedium
                    color: Theme.textPrimary
                }
                Text {
                    id: estimate
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData.estimate
                    font: Theme.bodySmall
                    color: Theme.textMuted
                }
            }
        }
    }

    Item { width: 1; height: 4; visible: root.day.tasks.length > 0 }
}
