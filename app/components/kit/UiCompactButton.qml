import QtQuick
import QtQuick.Controls.Basic
import Qt5Compat.GraphicalEffects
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

        layer.enabled: true
        layer.effect: OpacityMask {
            maskSource: Rectangle { width: row.width; height: row.height; radius: Theme.radiusControl }
        }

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
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    font.weight: 600
                    color: Theme.textPrimary
                }
            }
            background: Rectangle {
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
            background: Rectangle {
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

    Menu {
        id: menu
        y: 32
        topPadding: 6
        bottomPadding: 6

        background: Rectangle {
            implicitWidth: 180
            color: Theme.card
            radius: Theme.radiusCard
            border.width: 1
            border.color: Theme.divider
            layer.enabled: true
            layer.effect: DropShadow {
                color: Theme.overlayShadow.color
                verticalOffset: Theme.overlayShadow.offsetY
                radius: Theme.overlayShadow.blur
                samples: 2 * Theme.overlayShadow.blur + 1
                transparentBorder: true
            }
        }

        Instantiator {
            model: root.menuValues
            onObjectAdded: (index, item) => menu.insertItem(index, item)
            onObjectRemoved: (index, item) => menu.removeItem(item)

            delegate: MenuItem {
                id: entry
                required property int index
                required property var modelData

                height: 36
                leftPadding: 12
                rightPadding: 12
                hoverEnabled: true
                onTriggered: if (root.menuAction) root.menuAction(entry.modelData)

                contentItem: Row {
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
                        font.family: Theme.fontFamily
                        font.pixelSize: 13
                        font.weight: 500
                        color: Theme.textPrimary
                    }
                }
                background: Rectangle {
                    anchors.fill: parent
                    anchors.leftMargin: 4
                    anchors.rightMargin: 4
                    radius: Theme.radiusControl
                    color: entry.highlighted || entry.hovered ? Theme.hoverFill : "transparent"
                }
            }
        }
    }
}
