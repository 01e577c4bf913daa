import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The left rail of the wider layouts: the brand mark, the user's sections in their order,
// the admin section for admins, and at the foot the width and mode switches, help, settings
// and the user menu.
Rectangle {
    id: root

    property bool isDark: Theme.isDarkMode
    property string section: "canvas"
    property string boardMode: "canvas"

    signal board()
    signal list()
    signal notes()
    signal insights()
    signal dayPlan()
    signal openSettings(string key)
    signal help()
    signal admin()
    // A guest chose to create an account in the user menu.
    signal createAccount()

    readonly property alias model: nav

    SectionNavModel {
        id: nav
        section: root.section
        boardMode: root.boardMode
        onBoard: root.board()
        onList: root.list()
        onNotes: root.notes()
        onInsights: root.insights()
        onDayPlan: root.dayPlan()
        onHelp: root.help()
        onAdmin: root.admin()
        onOpenSettings: key => root.openSettings(key)
    }

    implicitWidth: nav.railWidth
    implicitHeight: 560
    color: AppState.frameBgColor

    Behavior on implicitWidth { NumberAnimation { duration: Theme.unfoldMs; easing.type: Easing.OutCubic } }

    Column {
        id: sectionColumn
        x: nav.expanded ? 10 : 0
        width: root.width - (nav.expanded ? 20 : 0)
        topPadding: 16

        Item {
            width: parent.width
            height: 28

            KirtMark {
                objectName: "railMark"
                x: nav.expanded ? 6 : (parent.width - width) / 2
                size: 28
            }
        }
        Item { width: 1; height: 24 }

        Repeater {
            model: nav.railEntries

            Item {
                id: slot
                required property var modelData
                width: sectionColumn.width
                height: 40 + slot.modelData.spaceBelow

                HomeRailButton {
                    objectName: "rail_" + slot.modelData.id
                    x: nav.expanded ? 0 : (slot.width - width) / 2
                    width: nav.expanded ? slot.width : 40
                    itemIcon: slot.modelData.icon
                    label: slot.modelData.label
                    selected: slot.modelData.selected
                    idleColor: nav.idleColor
                    expanded: nav.expanded
                    onTapped: nav.activate(slot.modelData.id)
                }
            }
        }
    }

    Column {
        id: foot
        anchors.bottom: parent.bottom
        x: sectionColumn.x
        width: sectionColumn.width
        bottomPadding: 16

        Repeater {
            model: nav.footEntries

            Item {
                id: footSlot
                required property var modelData
                width: foot.width
                height: 40 + footSlot.modelData.spaceBelow

                HomeRailButton {
                    objectName: "rail_" + footSlot.modelData.id
                    x: nav.expanded ? 0 : (footSlot.width - width) / 2
                    width: nav.expanded ? footSlot.width : 40
                    itemIcon: footSlot.modelData.icon
                    label: footSlot.modelData.label
                    selected: footSlot.modelData.selected
                    idleColor: nav.idleColor
                    expanded: nav.expanded
                    onTapped: nav.activate(footSlot.modelData.id)
                }
            }
        }

        Item {
            width: foot.width
            height: 36

            HomeUserMenu {
                objectName: "railUserMenu"
                x: nav.expanded ? 0 : (parent.width - width) / 2
                isDark: root.isDark
                onOpenSettings: key => root.openSettings(key)
                onCreateAccount: root.createAccount()
            }
        }
    }

    Rectangle {
        anchors.right: parent.right
        y: 56
        width: 1
        height: Math.max(0, parent.height - 56)
        color: nav.edgeColor
    }
}
