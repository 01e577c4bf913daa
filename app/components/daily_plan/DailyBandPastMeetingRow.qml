import QtQuick
import Kirt

// A meeting block that is over or ticked off, in the list of what is behind: its tick, and its
// title with the times, or one line per meeting when it merges several.
Item {
    id: root

    // The row as the rows model gives it.
    property var row: ({ time: "", ticked: false, ring: "transparent", checkLabel: "", keys: [], merged: false, meetings: [], title: "", subline: "" })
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
                objectName: "pastTick"
                anchors.centerIn: parent
                width: 18
                height: 18
                radius: 9
                color: root.row.ticked ? Theme.textPrimary : Theme.page
                border.width: 2
                border.color: root.row.ring

                UiIcon {
                    anchors.centerIn: parent
                    visible: root.row.ticked
                    glyph: "\ue06c" // check
                    size: 12
                    color: Theme.page
                }

                Accessible.role: Accessible.Button
                Accessible.name: root.row.checkLabel

                TapHandler {
                    gesturePolicy: TapHandler.ReleaseWithinBounds
                    onTapped: root.model.setChecked(root.row.keys, root.row.ticked)
                }
                HoverHandler { cursorShape: Qt.PointingHandCursor }
            }
        }

        content: Item {
            height: Math.max(40, (root.row.merged ? lines.implicitHeight : single.implicitHeight) + 8)

            Column {
                id: single
                visible: !root.row.merged
                x: 12
                y: 8
                width: parent.width - 24

                Text {
                    objectName: "pastTitle"
                    width: parent.width
                    text: root.row.title
                    wrapMode: Text.Wrap
                    lineHeight: 1.45
                    font: Theme.bodyMedium
                    color: root.row.ticked ? Theme.textMuted : Theme.textPrimary
                }
                Text {
                    text: root.row.subline
                    font: Theme.styled(Theme.labelMedium, { weight: 400 })
                    color: Theme.textMuted
                }
            }

            Column {
                id: lines
                visible: root.row.merged
                x: 12
                y: 8
                width: parent.width - 24
                spacing: 2

                Repeater {
                    model: root.row.merged ? root.row.meetings : []

                    DailyBandMeetingLine {
                        required property var modelData
                        width: lines.width
                        meeting: modelData
                        canRelease: false
                        model: root.model
                    }
                }
            }
        }
    }
}
