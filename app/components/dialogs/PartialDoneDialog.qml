import QtQuick
import QtQuick.Controls.Basic
import Kirt

// Records a work session without finishing the task: minutes worked, the effort left, the day
// to continue on and a note on the next step.
UiCenteredDialog {
    id: root

    property PartialDoneModel model: PartialDoneModel {}

    signal confirmed()

    wantedWidth: Math.max(280, Math.min(420, (parent ? parent.width : 468) - 48))

    Item {
        implicitHeight: header.height + 4 + sections.implicitHeight + 20 + footer.implicitHeight

        Item {
            id: header
            width: parent.width
            height: 68

            Rectangle {
                x: 20
                anchors.verticalCenter: parent.verticalCenter
                width: 36
                height: 36
                radius: Theme.radiusControl
                color: Theme.alpha(Theme.primary, 0.12)
                UiIcon {
                    anchors.centerIn: parent
                    glyph: "\ue06a" // chart-no-axes-column-increasing
                    size: 18
                    color: Theme.primaryAccent
                }
            }
            Column {
                x: 20 + 36 + 12
                width: parent.width - x - 20 - 36
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    width: parent.width
                    text: Tr.t("progress_partly_done", Tr.isGerman)
                    font: Theme.titleMedium
                    color: Theme.textPrimary
                }
                Text {
                    objectName: "nodeTitle"
                    width: parent.width
                    text: root.model.nodeTitle
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: Theme.bodySmall
                    color: Theme.textMuted
                }
            }
            UiHoverIconButton {
                objectName: "close"
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                icon: "\ue1b2" // x
                size: 18
                padding: 6
                color: Theme.textMuted
                semanticLabel: Tr.t("cancel", Tr.isGerman)
                tapAction: () => root.dismissed()
            }
        }

        Column {
            id: sections
            x: 20
            y: header.height + 4
            width: parent.width - 40
            spacing: 8

            DialogSectionLabel { text: Tr.t("progress_worked_label", Tr.isGerman) }
            Flow {
                width: parent.width
                spacing: 6
                Repeater {
                    model: root.model.workedChoices
                    DialogChoiceChip {
                        required property var modelData
                        objectName: "worked" + modelData.minutes
                        label: modelData.label
                        selected: root.model.worked === modelData.minutes
                        tapAction: () => root.model.setWorked(modelData.minutes)
                    }
                }
            }

            DialogSectionLabel { objectName: "remainingHeader"; text: root.model.remainingHeader; topPadding: 8 }
            Flow {
                width: parent.width
                spacing: 6
                DialogChoiceChip {
                    objectName: "remainingUnchanged"
                    label: Tr.t("progress_remaining_unchanged", Tr.isGerman)
                    selected: root.model.remaining < 0
                    tapAction: () => root.model.setRemaining(-1)
                }
                Repeater {
                    model: root.model.remainingChoices
                    DialogChoiceChip {
                        required property var modelData
                        objectName: "remaining" + modelData.minutes
                        label: modelData.label
                        selected: root.model.remaining === modelData.minutes
                        tapAction: () => root.model.setRemaining(modelData.minutes)
                    }
                }
            }

            DialogSectionLabel { text: Tr.t("progress_next_label", Tr.isGerman); topPadding: 8 }
            Flow {
                width: parent.width
                spacing: 6
                DialogChoiceChip {
                    objectName: "nextNone"
                    label: Tr.t("progress_next_none", Tr.isGerman)
                    selected: root.model.nextChoice === "none"
                    tapAction: () => root.model.setInDays(0)
                }
                DialogChoiceChip {
                    objectName: "nextTomorrow"
                    label: Tr.t("progress_next_tomorrow", Tr.isGerman)
                    selected: root.model.nextChoice === "tomorrow"
                    tapAction: () => root.model.setInDays(1)
                }
                DialogChoiceChip {
                    objectName: "nextWeek"
                    label: Tr.t("progress_next_week", Tr.isGerman)
                    selected: root.model.nextChoice === "week"
                    tapAction: () => root.model.setInDays(7)
                }
                DialogChoiceChip {
                    objectName: "nextPick"
                    icon: "\ue063" // calendar
                    label: root.model.pickLabel
                    selected: root.model.nextChoice === "custom"
                    tapAction: () => {
                        if (root.model.preparePicker(nextPicker))
                            pickerDialog.shown = true;
                    }
                }
            }

            Item { width: 1; height: 4 }
            ScrollView {
                width: parent.width
                height: Math.min(Math.max(note.implicitHeight, 2 * 20 + 16), 4 * 20 + 16)
                TextArea {
                    id: note
                    objectName: "note"
                    text: root.model.note
                    placeholderText: Tr.t("progress_next_step_hint", Tr.isGerman)
                    placeholderTextColor: Theme.textMuted
                    wrapMode: TextEdit.Wrap
                    font: Theme.labelMedium
                    color: Theme.textPrimary
                    padding: 8
                    onTextChanged: {
                        if (note.length > root.model.noteMaxLength)
                            note.remove(root.model.noteMaxLength, note.length);
                        root.model.note = note.text;
                    }
                    background: Rectangle {
                        radius: Theme.radiusControl
                        color: "transparent"
                        border.width: note.activeFocus ? 1.5 : 1
                        border.color: note.activeFocus ? Theme.primaryAccent : Theme.divider
                    }
                }
            }
        }

        UiDialogFooter {
            id: footer
            objectName: "footer"
            anchors.bottom: parent.bottom
            width: parent.width
            primaryLabel: Tr.t("progress_confirm", Tr.isGerman)
            primaryAction: () => root.confirmed()
            cancelAction: () => root.dismissed()
        }

        DatePickerModel { id: nextPicker }

        UiDatePicker {
            id: pickerDialog
            objectName: "nextPicker"
            model: nextPicker
            onAccepted: {
                root.model.takePickedDate(nextPicker);
                pickerDialog.shown = false;
            }
            onDismissed: pickerDialog.shown = false
        }
    }

    onShownChanged: if (!root.shown) pickerDialog.shown = false
}
