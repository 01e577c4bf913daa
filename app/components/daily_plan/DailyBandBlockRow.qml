import QtQuick
import Kirt

// A busy block of the day's meetings that has not ended: its tick marks its meetings attended,
// its release button frees their time. A block of several meetings lists each on its own line.
Item {
    id: root

    // The row as the rows model gives it.
    property var row: ({ time: "", height: 64, pillFill: "transparent", ticked: false, checkLabel: "", releaseLabel: "", keys: [], merged: false, meetings: [], title: "", subline: "" })
    property DailyBandRowsModel model: null

    implicitHeight: frame.implicitHeight + 8

    DailyBandRow {
        id: frame
        width: root.width
        time: root.row.time
        emphasised: true

        leading: DailyBandPill {
            objectName: "pill"
            width: 40
            height: root.row.height
            fillColor: root.row.pillFill

            Column {
                y: 8
                x: 0
                width: 40
                spacing: 2

                Rectangle {
                    objectName: "blockTick"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 20
                    height: 20
                    radius: 10
                    color: root.row.ticked ? Theme.textPrimary : "transparent"
                    border.width: 1.5
                    border.color: root.row.ticked ? Theme.textPrimary : Theme.alpha(Theme.textPrimary, 0.6)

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
                UiHoverIconButton {
                    objectName: "blockRelease"
                    anchors.horizontalCenter: parent.horizontalCenter
                    icon: "\ue10c" // lock-open
                    size: 14
                    padding: 4
                    hoverBackground: Theme.alpha(Theme.textMuted, 0.2)
                    semanticLabel: root.row.releaseLabel
                    tapAction: () => root.model.release(root.row.keys)
                }
            }
        }

        content: Item {
            height: Math.max(root.row.height, (root.row.merged ? lines.implicitHeight : single.implicitHeight) + 16)

            Column {
                id: single
                objectName: "blockSingle"
                visible: !root.row.merged
                x: 12
                y: 8
                width: parent.width - 24

                Text {
                    objectName: "blockTitle"
                    width: parent.width
                    text: root.row.title
                    wrapMode: Text.Wrap
                    lineHeight: 1.45
                    font: Theme.styled(Theme.bodyMedium, { weight: 500 })
                    color: root.row.ticked ? Theme.textMuted : Theme.textPrimary
                }
                Text {
                    objectName: "blockUntil"
                    text: root.row.subline
                    font: Theme.styled(Theme.labelMedium, { weight: 400 })
                    color: Theme.textMuted
                }
            }

            Column {
                id: lines
                objectName: "blockLines"
                visible: root.row.merged
                x: 12
                y: 8
                width: parent.width - 24
                spacing: 2

                Repeater {
                    model: root.row.merged ? root.row.meetings : []

                    DailyBandMeetingLine {
                        required property var modelData
                        objectName: "meetingLine"
                        width: lines.width
                        meeting: modelData
                        canRelease: true
                        model: root.model
                    }
                }
            }
        }
    }
}
