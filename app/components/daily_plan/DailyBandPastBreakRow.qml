import QtQuick
import Kirt

// A break that is over or done, in the list of what is behind; its tick flips done.
Item {
    id: root

    // The row as the rows model gives it.
    property var row: ({ id: "", time: "", done: false, ring: "transparent", label: "", text: "" })
    property DailyBandRowsModel model: null

    implicitHeight: frame.implicitHeight

    DailyBandRow {
        id: frame
        width: root.width
        time: root.row.time

        leading: Item {
            width: 40
            height: 40

            Rectangle {
                objectName: "pastBreakTick"
                anchors.centerIn: parent
                width: 18
                height: 18
                radius: 9
                color: root.row.done ? Theme.success : Theme.page
                border.width: root.row.done ? 0 : 2
                border.color: root.row.ring

                UiIcon {
                    anchors.centerIn: parent
                    visible: root.row.done
                    glyph: "\ue06c" // check
                    size: 12
                    color: Theme.page
                }

                Accessible.role: Accessible.Button
                Accessible.name: root.row.label

                TapHandler {
                    gesturePolicy: TapHandler.ReleaseWithinBounds
                    onTapped: root.model.setBreakDone(root.row.id, !root.row.done)
                }
                HoverHandler { cursorShape: Qt.PointingHandCursor }
            }
        }

        content: Item {
            height: 40

            Row {
                x: 12
                y: 8
                spacing: 8

                UiIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: "\ue096" // coffee
                    size: 14
                    color: Theme.textMuted
                }
                Text {
                    objectName: "pastBreakText"
                    text: root.row.text
                    font: Theme.styled(Theme.bodyMedium, { strikeout: root.row.done })
                    color: Theme.textMuted
                }
            }
        }
    }
}
