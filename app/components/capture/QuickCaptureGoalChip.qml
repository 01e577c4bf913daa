import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The goal a captured task will be linked to, as a chip that opens the menu of open goals. It
// takes no room at all while there are no open goals. The choice goes to `changeAction`: a goal
// id, or "" for no goal.
Item {
    id: root

    property string goalId
    property var changeAction: null
    readonly property alias menu: menu
    readonly property alias model: chip

    visible: chip.shown
    implicitWidth: chip.shown ? button.implicitWidth : 0
    implicitHeight: chip.shown ? button.implicitHeight : 0

    QuickCaptureGoalChipModel {
        id: chip
        goalId: root.goalId
    }

    function choose(value) {
        menu.close();
        if (root.changeAction)
            root.changeAction(value);
    }

    UiQuickChip {
        id: button
        objectName: "goalChip"
        icon: chip.icon
        label: chip.label
        active: chip.active
        tint: chip.tint
        tapAction: () => menu.open()
    }

    UiPopupMenu {
        id: menu
        objectName: "goalMenu"
        y: button.height + 4
        width: 260
        radius: 8

        Repeater {
            model: chip.entries
            UiMenuEntry {
                required property var modelData
                objectName: "goalMenu_" + modelData.value
                height: 34
                onClicked: root.choose(modelData.value)
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    text: modelData.title
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: Theme.styled(Theme.bodyMedium, { weight: modelData.current ? 600 : 500 })
                    color: Theme.textPrimary
                }
            }
        }
        Item {
            objectName: "goalMenu_divider"
            visible: chip.offersNoGoal
            width: menu.availableWidth
            height: 8
            Rectangle { anchors.centerIn: parent; width: parent.width - 16; height: 1; color: Theme.divider }
        }
        UiMenuEntry {
            objectName: "goalMenu_none"
            visible: chip.offersNoGoal
            height: 34
            onClicked: root.choose("")
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                text: Tr.t("quick_capture_no_goal", Tr.isGerman)
                elide: Text.ElideRight
                font: Theme.styled(Theme.bodyMedium, { weight: 500 })
                color: Theme.textMuted
            }
        }
    }
}
