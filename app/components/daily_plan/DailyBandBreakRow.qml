import QtQuick
import Kirt

// A planned break on the band: pinned to its time (a busy block) or flowing with the tasks. On
// today its tick marks it done; the pin fixes it at the minute it stands at or lets it flow
// again; the × takes it off the plan. Dragged by its id, it takes a dropped task or break before
// itself like a task row.
Item {
    id: root

    // The row as the rows model gives it.
    property var row: ({ id: "", time: "", emphasised: false, height: 40, title: "", lengthText: "", pinned: false, showPin: false, pinLabel: "", today: false, tickLabel: "", startMin: null, pillFill: "transparent", pillBorder: "transparent", rest: false })
    property DailyBandRowsModel model: null

    readonly property bool hovering: drop.containsDrag

    implicitHeight: slot.height + frame.implicitHeight + 8

    Item {
        id: slot
        objectName: "insertionSlot"
        width: root.width
        height: root.hovering ? 16 : 0
        clip: true
        Behavior on height { NumberAnimation { duration: 120 } }

        Rectangle {
            x: 58
            y: 6
            width: root.width - 58
            height: 3
            radius: 2
            color: Theme.primaryAccent
        }
    }

    DailyBandRow {
        id: frame
        objectName: "breakFrame"
        y: slot.height
        width: root.width
        opacity: dragSource.dragging ? 0.3 : 1
        time: root.row.time
        emphasised: root.row.emphasised

        leading: DailyBandPill {
            objectName: "pill"
            width: 40
            height: root.row.height
            fillColor: root.row.pillFill
            borderColor: root.row.pillBorder
            borderWidth: 1

            Rectangle {
                objectName: "tick"
                visible: root.row.today
                x: 11
                y: 12
                width: 18
                height: 18
                radius: 9
                color: "transparent"
                border.width: 2
                border.color: Theme.textMuted

                Accessible.role: Accessible.Button
                Accessible.name: root.row.tickLabel

                TapHandler {
                    gesturePolicy: TapHandler.ReleaseWithinBounds
                    onTapped: root.model.setBreakDone(root.row.id, true)
                }
                HoverHandler { cursorShape: Qt.PointingHandCursor }
            }
            UiIcon {
                objectName: "breakIcon"
                visible: !root.row.today
                x: 12
                y: 12
                glyph: "\ue096" // coffee
                size: 16
                color: Theme.textMuted
            }
        }

        content: Item {
            height: Math.max(root.row.height, column.implicitHeight + 16)

            Column {
                id: column
                x: 12
                y: 8
                width: parent.width - 12 - 8 - buttons.width
                spacing: 0

                Text {
                    objectName: "breakTitle"
                    text: root.row.title
                    lineHeight: 1.45
                    font: Theme.styled(Theme.bodyMedium, { weight: 500 })
                    color: Theme.textMuted
                }
                Text {
                    objectName: "breakLength"
                    text: root.row.lengthText
                    font: Theme.styled(Theme.labelMedium, { weight: 400 })
                    color: Theme.textMuted
                }
            }

            Row {
                id: buttons
                anchors.right: parent.right
                anchors.rightMargin: 4
                y: 4
                spacing: 0

                UiHoverIconButton {
                    objectName: "pin"
                    visible: root.row.showPin
                    icon: "\ue259" // pin
                    size: 16
                    padding: 4
                    color: root.row.pinned ? Theme.primaryAccent : Theme.alpha(Theme.textMuted, 0.7)
                    semanticLabel: root.row.pinLabel
                    tapAction: () => root.model.setBreakPinned(root.row.id, !root.row.pinned, root.row.startMin)
                }
                UiHoverIconButton {
                    objectName: "remove"
                    icon: "\ue1b2" // x
                    size: 16
                    padding: 4
                    color: Theme.alpha(Theme.textMuted, 0.7)
                    tapAction: () => root.model.remove(root.row.id)
                }
            }
        }
    }

    DailyBandDragSource {
        id: dragSource
        objectName: "dragSource"
        y: frame.y
        width: root.width
        height: frame.height
        z: -1
        source: frame
        payload: root.row.id
        cursorShape: Qt.OpenHandCursor
        horizontalOnly: root.model !== null && root.model.compact
    }

    DailyBandDropArea {
        id: drop
        objectName: "dropArea"
        anchors.fill: parent
        model: root.model
        kind: "break"
        targetId: root.row.id
        startMin: root.row.startMin
    }
}
