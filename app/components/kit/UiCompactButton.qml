import QtQuick
import QtQuick.Controls.Basic
import Kirt

// A 28 px outlined button with icon and label; with menu values it is split, and its arrow opens
// a menu of further choices.
Item {
    id: root

    property string label
    property string icon
    property var pressAction: null
    property var menuValues: []
    property var menuLabels: []
    property var menuIcons: []
    // Receives the value of the chosen menu item.
    property var menuAction: null

    readonly property bool split: root.menuValues.length > 0
    readonly property alias menu: menu

    implicitHeight: 28
    implicitWidth: row.implicitWidth

    Row {
        id: row
        anchors.fill: parent

        AbstractButton {
            id: main
            objectName: "main"
            height: 28
            hoverEnabled: true
            focusPolicy: Qt.TabFocus
            horizontalPadding: 8
            onClicked: if (root.pressAction) root.pressAction()

            contentItem: Row {
                spacing: 4
                UiIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: root.icon
                    size: 14
                    color: Theme.textPrimary
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.label
                    font: Theme.styled(Theme.bodySmall, { weight: 600 })
                    color: Theme.textPrimary
                }
            }
            background: UiSideRoundedFill {
                roundRight: !root.split
                color: main.pressed ? Theme.selectedFill : main.hovered || main.visualFocus ? Theme.hoverFill : "transparent"
            }
            HoverHandler { cursorShape: Qt.PointingHandCursor }
        }

        Rectangle {
            objectName: "splitLine"
            visible: root.split
            width: 1
            height: 28
            color: Theme.divider
        }

        AbstractButton {
            id: arrow
            objectName: "arrow"
            visible: root.split
            width: 26
            height: 28
            hoverEnabled: true
            focusPolicy: Qt.TabFocus
            onClicked: menu.open()

            contentItem: UiIcon {
                glyph: "\ue06d" // chevron_down
                size: 14
                color: Theme.textMuted
            }
            background: UiSideRoundedFill {
                roundLeft: false
                color: arrow.pressed ? Theme.selectedFill : arrow.hovered || arrow.visualFocus ? Theme.hoverFill : "transparent"
            }
            HoverHandler { cursorShape: Qt.PointingHandCursor }
        }
    }

    Rectangle {
        anchors.fill: parent
        color: "transparent"
        radius: Theme.radiusControl
        border.width: 1
        border.color: Theme.divider
    }

    // Further choices in the app's one popup menu.
    UiPopupMenu {
        id: menu
        objectName: "compactMenu"
        y: 32
        width: 180

        Repeater {
            model: menu.made ? root.menuValues : []

            UiMenuEntry {
                id: entry
                required property int index
                required property var modelData

                objectName: "compactEntry_" + entry.modelData
                height: 36
                onClicked: {
                    menu.close();
                    if (root.menuAction)
                        root.menuAction(entry.modelData);
                }

                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    UiIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: entry.index < root.menuIcons.length ? root.menuIcons[entry.index] : "\ue13d" // plus
                        size: 16
                        color: Theme.textMuted
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.index < root.menuLabels.length ? root.menuLabels[entry.index] : entry.modelData
                        font: Theme.labelMedium
                        color: Theme.textPrimary
                    }
                }
            }
        }
    }
}
