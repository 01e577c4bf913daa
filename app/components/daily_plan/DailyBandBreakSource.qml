import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The card that hands out new breaks: dragged onto the band it plans a break of the chosen
// length there; its menu chooses the length; in the compact layout its plus button appends one
// at the end of the plan.
Rectangle {
    id: root

    property DailyBandRowsModel model: null

    implicitWidth: row.implicitWidth + 20
    implicitHeight: row.implicitHeight + 16
    color: Theme.card
    border.width: 1
    border.color: Theme.divider
    radius: 8

    DailyBandDragSource {
        objectName: "dragSource"
        anchors.fill: parent
        source: root
        payload: root.model ? root.model.breakPayload : ""
        copyOpacity: 0.94
        cursorShape: Qt.OpenHandCursor
        horizontalOnly: root.model !== null && root.model.compact
    }

    Row {
        id: row
        x: 12
        y: 8
        width: root.width - 20
        spacing: 0

        UiIcon {
            anchors.verticalCenter: parent.verticalCenter
            glyph: "\ue096" // coffee
            size: 16
            color: Theme.textMuted
        }
        Item { width: 8; height: 1 }
        Text {
            objectName: "breakSourceTitle"
            anchors.verticalCenter: parent.verticalCenter
            width: row.width - 16 - 8 - lengthButton.width - (plus.visible ? plus.width + 4 : 0)
            text: root.model ? root.model.breakText : ""
            elide: Text.ElideRight
            font: Theme.styled(Theme.bodyMedium, { weight: 500 })
            color: Theme.textPrimary
        }
        Rectangle {
            id: lengthButton
            objectName: "lengthButton"
            anchors.verticalCenter: parent.verticalCenter
            width: lengthRow.implicitWidth + 12
            height: lengthRow.implicitHeight + 8
            radius: 8
            color: lengthHover.hovered ? Theme.hoverFill : Theme.card
            border.width: 1
            border.color: Theme.divider

            Row {
                id: lengthRow
                x: 8
                y: 4
                Text {
                    objectName: "lengthText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.model ? root.model.breakMinutesText : ""
                    font: Theme.styled(Theme.labelMedium, { weight: 600 })
                    color: Theme.textPrimary
                }
                UiIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: "\ue06d" // chevron-down
                    size: 18
                    color: Theme.textMuted
                }
            }

            HoverHandler { id: lengthHover; cursorShape: Qt.PointingHandCursor }
            TapHandler {
                objectName: "lengthTap"
                gesturePolicy: TapHandler.ReleaseWithinBounds
                onTapped: menu.open()
            }
        }
        Item { visible: plus.visible; width: 4; height: 1 }
        UiHoverIconButton {
            id: plus
            objectName: "plus"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.model !== null && root.model.compact
            icon: "\ue13d" // plus
            size: 18
            padding: 4
            color: Theme.primaryAccent
            semanticLabel: root.model ? root.model.planAddLabel : ""
            tapAction: () => root.model.addBreak()
        }
    }

    UiPopupMenu {
        id: menu
        objectName: "lengthMenu"
        x: lengthButton.x + row.x
        y: root.height + 4
        width: 140

        Repeater {
            model: menu.made && root.model ? root.model.breakLengths : []

            UiMenuEntry {
                required property var modelData
                objectName: "length_" + modelData.minutes
                height: 36
                onClicked: {
                    menu.close();
                    root.model.breakMinutes = modelData.minutes;
                }

                Row {
                    height: 36
                    spacing: 8

                    Text {
                        objectName: "lengthLabel"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 72
                        text: modelData.label
                        font: modelData.current ? Theme.styled(Theme.bodyMedium, { weight: 600 }) : Theme.bodyMedium
                        color: Theme.textPrimary
                    }
                    UiIcon {
                        objectName: "lengthCurrent"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: modelData.current
                        glyph: "\ue06c" // check
                        size: 14
                        color: Theme.primaryAccent
                    }
                }
            }
        }
    }
}
