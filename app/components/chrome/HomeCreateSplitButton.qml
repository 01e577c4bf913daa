import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The coloured create button: a primary part that runs one action and, with menu values, a
// drop-down part listing the alternatives with the current choice marked.
Item {
    id: root

    property string label
    property string primaryIcon
    property color fillColor: Theme.primary
    property string tooltip
    property var menuValues: []
    property var menuLabels: []
    property var menuIcons: []
    property var menuShortcuts: []
    property string selectedValue
    property bool compact: false

    signal activated()
    signal selected(string value)

    readonly property bool hasMenu: root.menuValues.length > 0
    readonly property color foreground: ChromeColors.foregroundOn(root.fillColor)
    readonly property alias menu: menu

    implicitHeight: 34
    implicitWidth: row.implicitWidth

    Rectangle {
        id: fill
        anchors.fill: parent
        radius: 8
        color: root.fillColor
        UiColorBehavior on color { duration: 200 }
    }

    Row {
        id: row
        height: 34

        AbstractButton {
            id: primary
            objectName: "createPrimary"
            height: 34
            leftPadding: 12
            rightPadding: root.hasMenu || root.compact ? 8 : 16
            hoverEnabled: true
            focusPolicy: Qt.TabFocus
            onClicked: root.activated()

            contentItem: Row {
                spacing: 8
                UiIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: root.primaryIcon
                    size: 16
                    color: root.foreground
                }
                Text {
                    objectName: "createLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: !root.compact
                    text: root.label
                    font: Theme.styled(Theme.labelMedium, { weight: 600 })
                    color: root.foreground
                }
            }
            background: UiSideRoundedFill {
                radius: fill.radius
                roundRight: !root.hasMenu
                color: primary.pressed ? Qt.rgba(0, 0, 0, 0.12) : primary.hovered || primary.visualFocus ? Qt.rgba(1, 1, 1, 0.12) : "transparent"
            }
            HoverHandler { cursorShape: Qt.PointingHandCursor }
            ToolTip.visible: primary.hovered && root.tooltip.length > 0
            ToolTip.delay: Theme.tooltipDelayMs
            ToolTip.text: root.tooltip
        }

        Rectangle {
            objectName: "createSeparator"
            visible: root.hasMenu
            anchors.verticalCenter: parent.verticalCenter
            width: 1
            height: 18
            color: Theme.alpha(root.foreground, 0.3)
        }

        AbstractButton {
            id: arrow
            objectName: "createArrow"
            visible: root.hasMenu
            width: 30
            height: 34
            hoverEnabled: true
            focusPolicy: Qt.TabFocus
            onClicked: menu.open()

            contentItem: UiIcon {
                glyph: "\ue06d"
                size: 18
                color: root.foreground
            }
            background: UiSideRoundedFill {
                radius: fill.radius
                roundLeft: false
                color: arrow.pressed ? Qt.rgba(0, 0, 0, 0.12) : arrow.hovered || arrow.visualFocus ? Qt.rgba(1, 1, 1, 0.12) : "transparent"
            }
            HoverHandler { cursorShape: Qt.PointingHandCursor }
        }
    }

    UiPopupMenu {
        id: menu
        objectName: "createMenu"
        y: 40
        x: root.width - width
        width: 260

        Repeater {
            model: menu.made ? root.menuValues : []

            UiMenuEntry {
                id: entry
                required property int index
                required property string modelData
                readonly property bool current: entry.modelData === root.selectedValue
                readonly property string shortcut: entry.index < root.menuShortcuts.length ? root.menuShortcuts[entry.index] : ""

                objectName: "createEntry_" + entry.modelData
                height: 40
                onClicked: {
                    menu.close();
                    root.selected(entry.modelData);
                }

                UiIcon {
                    id: entryIcon
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: entry.index < root.menuIcons.length ? root.menuIcons[entry.index] : "\ue13d"
                    size: 16
                    color: entry.current ? Theme.primaryAccent : Theme.textMuted
                }
                Text {
                    anchors.left: entryIcon.right
                    anchors.leftMargin: 8
                    anchors.right: parent.right
                    anchors.rightMargin: shortcutText.visible ? shortcutText.implicitWidth + 16 : 0
                    anchors.verticalCenter: parent.verticalCenter
                    text: entry.index < root.menuLabels.length ? root.menuLabels[entry.index] : entry.modelData
                    elide: Text.ElideRight
                    font: Theme.styled(Theme.labelMedium, { weight: entry.current ? 600 : 500 })
                    color: Theme.textPrimary
                }
                Text {
                    id: shortcutText
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    visible: entry.shortcut.length > 0
                    text: entry.shortcut
                    font: Theme.bodySmall
                    color: Theme.textMuted
                }
            }
        }
    }
}
