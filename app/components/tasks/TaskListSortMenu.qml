import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The task list's sort button: the direction, the current key and a chevron; a click opens the
// menu of the seven keys and the two directions.
Item {
    id: root

    readonly property TaskListControlsModel model: controls

    implicitWidth: button.implicitWidth
    implicitHeight: 32

    TaskListControlsModel { id: controls }

    UiHoverSurface {
        id: button
        objectName: "sortButton"
        height: 32
        horizontalPadding: 10
        verticalPadding: 0
        tapAction: () => menu.open()
        ToolTip.visible: button.hovered && !menu.visible
        ToolTip.delay: Theme.tooltipDelayMs
        ToolTip.text: controls.sortTooltip

        Row {
            spacing: 6
            height: 32
            UiIcon {
                objectName: "sortDirectionIcon"
                anchors.verticalCenter: parent.verticalCenter
                glyph: controls.directionIcon
                size: 15
                color: Theme.textMuted
            }
            Text {
                objectName: "sortLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: controls.sortLabel
                font: Theme.styled(Theme.labelMedium, { weight: 600 })
                color: Theme.textPrimary
            }
            UiIcon {
                anchors.verticalCenter: parent.verticalCenter
                glyph: "\ue06d" // chevron_down
                size: 14
                color: Theme.textMuted
            }
        }
    }

    UiPopupMenu {
        id: menu
        objectName: "sortMenu"
        y: 36
        width: 220
        radius: 12

        Repeater {
            model: menu.made ? controls.sortEntries : []
            TaskListSortMenuRow {
                required property var modelData
                objectName: "sortEntry_" + modelData.value
                label: modelData.label
                iconGlyph: modelData.icon
                current: modelData.current
                onClicked: {
                    menu.close();
                    controls.chooseSort(modelData.value);
                }
            }
        }
        Item {
            width: parent ? parent.width : 0
            height: 9
            Rectangle { anchors.centerIn: parent; width: parent.width - 16; height: 1; color: Theme.divider }
        }
        Repeater {
            model: menu.made ? controls.directionEntries : []
            TaskListSortMenuRow {
                required property var modelData
                objectName: "sortEntry_" + modelData.value
                label: modelData.label
                iconGlyph: modelData.icon
                current: modelData.current
                onClicked: {
                    menu.close();
                    controls.chooseSort(modelData.value);
                }
            }
        }
    }
}
