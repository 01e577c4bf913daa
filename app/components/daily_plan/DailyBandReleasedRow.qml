import QtQuick
import Kirt

// A meeting the user does not attend, kept on the band until it ends because its time is free:
// struck-through titles, "free until", and the button that makes it busy time again.
Item {
    id: root

    // The row as the rows model gives it.
    property var row: ({ time: "", title: "", subline: "", keys: [], label: "" })
    property DailyBandRowsModel model: null

    implicitHeight: frame.implicitHeight + 8

    DailyBandRow {
        id: frame
        width: root.width
        time: root.row.time

        leading: Rectangle {
            width: 40
            height: 40
            radius: 20
            color: Theme.page
            border.width: 1
            border.color: Theme.divider

            UiHoverIconButton {
                objectName: "relock"
                anchors.centerIn: parent
                icon: "\ue10b" // lock
                size: 16
                padding: 8
                hoverColor: Theme.textPrimary
                semanticLabel: root.row.label
                tapAction: () => root.model.relock(root.row.keys)
            }
        }

        content: Item {
            height: Math.max(40, column.implicitHeight + 8)

            Column {
                id: column
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 24

                Text {
                    objectName: "releasedTitle"
                    width: parent.width
                    text: root.row.title
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    lineHeight: 1.45
                    font: Theme.styled(Theme.bodyMedium, { strikeout: true })
                    color: Theme.textMuted
                }
                Text {
                    objectName: "releasedUntil"
                    text: root.row.subline
                    font: Theme.styled(Theme.labelMedium, { weight: 400 })
                    color: Theme.textMuted
                }
            }
        }
    }
}
