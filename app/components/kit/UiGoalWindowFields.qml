import QtQuick
import Kirt

// The start and end date fields of a goal's time window, side by side. Each opens the date
// picker; a picked day reaches the caller's callback, a dismissed picker changes nothing, and a
// set date can be cleared.
Item {
    id: root

    // Dates (or date-times) or undefined.
    property var start: undefined
    property var end: undefined
    property bool dark: Theme.isDarkMode
    property bool german: Tr.isGerman
    // Each receives the picked day at the start of that day in local time.
    property var pickStart: null
    property var pickEnd: null
    property var clearStart: null
    property var clearEnd: null

    implicitWidth: 320
    implicitHeight: Math.max(startField.implicitHeight, endField.implicitHeight)

    component GoalDateField: Column {
        id: field

        property string label
        property var date: undefined
        property var pickAction: null
        property var clearAction: null
        readonly property alias model: fieldModel
        readonly property alias picker: pickerDialog

        spacing: 4

        GoalDateFieldModel {
            id: fieldModel
            label: field.label
            date: field.date
            dark: root.dark
            german: root.german
        }

        Text {
            objectName: "label"
            text: field.label
            font: Theme.styled(Theme.bodySmall, { weight: 600 })
            color: fieldModel.secondaryColor
        }

        UiHoverSurface {
            id: box
            objectName: "box"
            width: field.width
            height: boxRow.implicitHeight + 16
            padding: 0
            tapAction: () => {
                fieldModel.preparePicker(pickerModel);
                pickerDialog.shown = true;
            }

            Item {
                width: box.width
                height: box.height

                Rectangle {
                    anchors.fill: parent
                    radius: Theme.radiusControl
                    color: "transparent"
                    border.width: 1
                    border.color: fieldModel.borderColor
                }
                Row {
                    id: boxRow
                    x: 8
                    y: 8
                    width: parent.width - 16
                    spacing: 4
                    Text {
                        objectName: "value"
                        width: boxRow.width - (clear.visible ? clear.width + boxRow.spacing : 0)
                        anchors.verticalCenter: parent.verticalCenter
                        text: fieldModel.boxText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font: Theme.labelMedium
                        color: fieldModel.boxTextColor
                    }
                    // Keeps its own taps, so clearing never opens the picker.
                    UiHoverIconButton {
                        id: clear
                        objectName: "clear"
                        visible: fieldModel.hasDate
                        anchors.verticalCenter: parent.verticalCenter
                        icon: "\ue1b2" // x
                        size: 14
                        padding: 2
                        color: fieldModel.secondaryColor
                        tapAction: () => { if (field.clearAction) field.clearAction(); }
                    }
                }
            }
        }

        DatePickerModel { id: pickerModel }

        UiDatePicker {
            id: pickerDialog
            objectName: "picker"
            model: pickerModel
            onAccepted: {
                pickerDialog.shown = false;
                if (field.pickAction)
                    field.pickAction(fieldModel.pickedDate(pickerModel));
            }
            onDismissed: pickerDialog.shown = false
        }
    }

    GoalDateField {
        id: startField
        objectName: "startField"
        width: (root.width - 8) / 2
        label: Tr.t("goal_start_label", root.german)
        date: root.start
        pickAction: root.pickStart
        clearAction: root.clearStart
    }
    GoalDateField {
        id: endField
        objectName: "endField"
        x: startField.width + 8
        width: (root.width - 8) / 2
        label: Tr.t("goal_end_label", root.german)
        date: root.end
        pickAction: root.pickEnd
        clearAction: root.clearEnd
    }
}
