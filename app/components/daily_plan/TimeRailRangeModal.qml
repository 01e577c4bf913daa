import QtQuick
import QtQuick.Controls.Basic
import Kirt

// Which hours the time rail shows for the active workspace: the full day, the work hours or a
// custom start and end. Every choice is stored at once; the presets also close the window.
UiCenteredDialog {
    id: root

    readonly property TimeRailRangeModel model: TimeRailRangeModel {
        onCloseRequested: root.dismissed()
    }

    wantedWidth: 420

    // One preset: a check mark, its title and its hours at the right.
    component Option: UiHoverSurface {
        id: option
        property string title
        property string hours
        property bool chosen: false
        width: parent ? parent.width : 0
        height: 44
        horizontalPadding: 12
        alignment: Qt.AlignLeft | Qt.AlignVCenter
        selected: option.chosen
        selectedColor: AppState.selectedFillColor
        background: Rectangle {
            radius: Theme.radiusControl
            color: option.fillColor
            border.width: 1
            border.color: option.chosen ? Theme.alpha(Theme.primaryAccent, 0.5) : Theme.divider
        }
        Row {
            width: option.width - 24
            spacing: 10
            UiIcon {
                anchors.verticalCenter: parent.verticalCenter
                glyph: option.chosen ? "\ue226" : "\ue076" // circle-check, circle
                size: 18
                color: option.chosen ? Theme.primaryAccent : Theme.textMuted
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 28 - hoursText.width - 10
                text: option.title
                elide: Text.ElideRight
                font: Theme.styled(Theme.bodyMedium, { weight: 600 })
                color: option.chosen ? Theme.textPrimary : Theme.textSecondary
            }
            Text {
                id: hoursText
                anchors.verticalCenter: parent.verticalCenter
                text: option.hours
                font: Theme.labelSmall
                color: Theme.textMuted
            }
        }
    }

    // A drop-down of hours under its label.
    component HourPicker: Column {
        id: picker
        property string label
        property string value
        property var choices: []
        property int firstHour: 0
        signal picked(int hour)
        spacing: 4

        Text {
            text: picker.label
            font: Theme.labelSmall
            color: Theme.textMuted
        }
        UiHoverSurface {
            id: field
            width: picker.width
            height: 36
            horizontalPadding: 10
            alignment: Qt.AlignLeft | Qt.AlignVCenter
            tapAction: () => menu.open()
            background: Rectangle {
                radius: Theme.radiusControl
                color: field.fillColor
                border.width: 1
                border.color: Theme.divider
            }
            Row {
                width: field.width - 20
                Text {
                    width: parent.width - 16
                    text: picker.value
                    font: Theme.bodyMedium
                    color: Theme.textPrimary
                }
                UiIcon { glyph: "\ue06d"; size: 16; color: Theme.textMuted } // chevron-down
            }

        }

        UiPopupMenu {
            id: menu
            y: field.y + field.height + 4
            width: field.width
            Repeater {
                model: picker.choices
                UiMenuEntry {
                    required property int index
                    required property string modelData
                    objectName: picker.objectName + "_" + (picker.firstHour + index)
                    height: 26
                    onClicked: {
                        menu.close();
                        picker.picked(picker.firstHour + index);
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData
                        font: Theme.bodySmall
                        color: modelData === picker.value ? Theme.primaryAccent : Theme.textPrimary
                    }
                }
            }
        }

    }

    Column {
        padding: 20
        spacing: 12

        Item {
            width: parent.width - 40
            height: Math.max(heading.implicitHeight, 34)

            UiIcon {
                id: headIcon
                anchors.verticalCenter: parent.verticalCenter
                glyph: "\ue1c6" // move-horizontal
                size: 20
                color: Theme.primaryAccent
            }
            Column {
                id: heading
                anchors.left: headIcon.right
                anchors.leftMargin: 10
                anchors.right: closeButton.left
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    objectName: "rangeTitle"
                    width: parent.width
                    text: root.model.title
                    elide: Text.ElideRight
                    font: Theme.styled(Theme.titleMedium, { weight: 600 })
                    color: Theme.textPrimary
                }
                Text {
                    objectName: "workspaceLabel"
                    width: parent.width
                    text: root.model.workspaceLabel
                    elide: Text.ElideRight
                    font: Theme.labelSmall
                    color: Theme.textMuted
                }
            }
            UiGhostIconButton {
                id: closeButton
                objectName: "rangeClose"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                icon: "\ue1b2" // x
                tooltip: root.model.closeText
                pressAction: () => root.dismissed()
            }
        }

        Column {
            width: parent.width - 40
            spacing: 8

            Option {
                objectName: "fullDayOption"
                title: root.model.fullDayText
                hours: root.model.fullDayHours
                chosen: root.model.fullDaySelected
                tapAction: () => root.model.chooseFullDay()
            }
            Option {
                objectName: "workHoursOption"
                title: root.model.workHoursText
                hours: root.model.workHoursRange
                chosen: root.model.workHoursSelected
                tapAction: () => root.model.chooseWorkHours()
            }

            Rectangle {
                objectName: "customPanel"
                width: parent.width
                height: customColumn.implicitHeight + 24
                radius: Theme.radiusControl
                color: root.model.customSelected ? AppState.selectedFillColor : Theme.alpha(Theme.hoverFill, 0)
                border.width: 1
                border.color: root.model.customSelected ? Theme.alpha(Theme.primaryAccent, 0.5) : Theme.divider

                Column {
                    id: customColumn
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 10

                    Row {
                        spacing: 10
                        UiIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            glyph: root.model.customSelected ? "\ue226" : "\ue076"
                            size: 18
                            color: root.model.customSelected ? Theme.primaryAccent : Theme.textMuted
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: root.model.customText
                            font: Theme.styled(Theme.bodyMedium, { weight: 600 })
                            color: root.model.customSelected ? Theme.textPrimary : Theme.textSecondary
                        }
                        Text {
                            objectName: "spanText"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: root.model.spanText.length > 0
                            text: root.model.spanText
                            font: Theme.styled(Theme.labelSmall, { weight: 600 })
                            color: Theme.primaryAccent
                        }
                    }
                    Row {
                        width: parent.width
                        spacing: 12
                        HourPicker {
                            objectName: "startPicker"
                            width: (parent.width - 12) / 2
                            label: root.model.startLabel
                            value: root.model.shownStartText
                            choices: root.model.startChoices
                            firstHour: 0
                            onPicked: hour => root.model.pickStart(hour)
                        }
                        HourPicker {
                            objectName: "endPicker"
                            width: (parent.width - 12) / 2
                            label: root.model.endLabel
                            value: root.model.shownEndText
                            choices: root.model.endChoices
                            firstHour: 1
                            onPicked: hour => root.model.pickEnd(hour)
                        }
                    }
                }
            }
        }
    }
}
