import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The bottom bar of the compact layout: the user's sections in equal shares and a "more"
// menu for settings, help and the mode.
Rectangle {
    id: root

    property string section: "canvas"
    // The space the system keeps free at the bottom edge.
    property real bottomInset: 0

    signal list()
    signal notes()
    signal insights()
    signal dayPlan()
    signal openSettings(string key)
    signal help()

    readonly property alias model: nav
    readonly property alias moreMenu: moreMenu

    SectionNavModel {
        id: nav
        section: root.section
        boardMode: "list"
        onList: root.list()
        onNotes: root.notes()
        onInsights: root.insights()
        onDayPlan: root.dayPlan()
        onHelp: root.help()
        onOpenSettings: key => root.openSettings(key)
    }

    implicitWidth: 700
    implicitHeight: 52 + 8 + root.bottomInset
    color: AppState.frameBgColor

    Rectangle {
        width: parent.width
        height: 1
        color: Theme.divider
    }

    Row {
        id: items
        x: 4
        y: 4
        width: parent.width - 8

        Repeater {
            model: nav.bottomEntries

            HomeBottomNavItem {
                id: item
                required property var modelData
                objectName: "bottom_" + item.modelData.id
                width: items.width / nav.bottomEntries.length
                itemIcon: item.modelData.icon
                label: item.modelData.label
                selected: item.modelData.selected
                tappable: !item.modelData.opensMenu
                onTapped: nav.activate(item.modelData.id)

                HoverHandler { id: moreHover; enabled: !item.tappable }
                TapHandler {
                    enabled: !item.tappable
                    onTapped: moreMenu.open()
                }
                ToolTip.visible: !item.tappable && moreHover.hovered
                ToolTip.delay: Theme.tooltipDelayMs
                ToolTip.text: nav.moreLabel
            }
        }
    }

    UiPopupMenu {
        id: moreMenu
        objectName: "moreMenu"
        x: root.width - width - 4
        y: -height - 4
        width: 220
        radius: 8

        Repeater {
            model: moreMenu.made ? nav.moreEntries : []

            UiMenuEntry {
                id: entry
                required property var modelData
                objectName: "more_" + entry.modelData.id
                height: 48
                onClicked: {
                    moreMenu.close();
                    nav.activate(entry.modelData.id);
                }
                HomeBottomNavMenuRow {
                    anchors.verticalCenter: parent.verticalCenter
                    itemIcon: entry.modelData.icon
                    label: entry.modelData.label
                }
            }
        }
    }
}
