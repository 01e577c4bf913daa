import QtQuick
import QtQuick.Controls.Basic
import Kirt

// A goal's tracker: progress bar, status and days left, the linked-task line, and the rows of
// its time window, how it is measured and its current value.
Column {
    id: root

    property string nodeId
    readonly property DetailGoalTrackerModel model: tracker

    spacing: 2

    DetailGoalTrackerModel {
        id: tracker
        objectName: "goalTracker"
        nodeId: root.nodeId
    }

    // A labelled field of the metric editor.
    component NumberField: Column {
        id: field
        property string label
        property string text
        property string hint
        property bool numeric: true
        property var changeAction: null
        readonly property alias input: input
        spacing: 4
        Text {
            text: field.label
            font: Theme.styled(Theme.bodySmall, { weight: 600 })
            color: tracker.mutedColor
        }
        TextField {
            id: input
            width: field.width
            topPadding: 6
            bottomPadding: 6
            leftPadding: 8
            rightPadding: 8
            text: field.text
            placeholderText: field.hint
            placeholderTextColor: tracker.mutedColor
            color: Theme.textPrimary
            font: Theme.bodyMedium
            inputMethodHints: field.numeric ? Qt.ImhFormattedNumbersOnly : Qt.ImhNone
            onTextEdited: if (field.changeAction) field.changeAction(input.text)
            background: Rectangle {
                radius: Theme.radiusControl
                color: "transparent"
                border.width: 1
                border.color: input.activeFocus ? Theme.primaryAccent : tracker.fieldBorder
            }
        }
    }

    Column {
        width: root.width
        spacing: 8
        bottomPadding: 6

        UiGoalProgressBar {
            objectName: "goalProgressBar"
            width: parent.width
            progress: tracker.progress
            elapsed: tracker.elapsed
            behind: tracker.behind
            barHeight: 6
        }
        Flow {
            width: parent.width
            spacing: 10
            Text {
                objectName: "goalStatus"
                text: tracker.statusText
                font: Theme.styled(Theme.labelMedium, { weight: 600 })
                color: tracker.statusColor
            }
            Text {
                objectName: "goalDays"
                visible: tracker.daysText.length > 0
                text: tracker.daysText
                font: Theme.labelMedium
                color: tracker.daysColor
            }
        }
        Text {
            objectName: "goalSubtasks"
            visible: tracker.subtasksMode
            width: parent.width
            text: tracker.subtasksText
            wrapMode: Text.Wrap
            font: Theme.labelMedium
            color: tracker.mutedColor
        }
    }

    UiInlineEditRow {
        objectName: "goalWindowRow"
        width: root.width
        icon: "\ue2bd" // calendar_range
        label: Tr.t("goal_window", Tr.isGerman)
        value: tracker.windowValue
        placeholder: Tr.t("detail_prop_add", Tr.isGerman)
        open: tracker.openRow === "window"
        tapAction: () => tracker.toggleRow("window")
        editor: UiGoalWindowFields {
            objectName: "goalWindowFields"
            start: tracker.start
            end: tracker.end
            pickStart: day => tracker.pickStart(day)
            pickEnd: day => tracker.pickEnd(day)
            clearStart: () => tracker.clearStart()
            clearEnd: () => tracker.clearEnd()
        }
    }

    UiInlineEditRow {
        objectName: "goalModeRow"
        width: root.width
        icon: "\ue180" // target
        label: Tr.t("goal_mode_label", Tr.isGerman)
        value: tracker.modeValue
        placeholder: Tr.t("detail_prop_add", Tr.isGerman)
        open: tracker.openRow === "mode"
        tapAction: () => tracker.toggleRow("mode")
        editor: UiGoalModeSwitch {
            objectName: "goalModeSwitch"
            mode: tracker.mode
            changeAction: value => tracker.chooseMode(value)
        }
    }

    UiInlineEditRow {
        objectName: "goalValueRow"
        visible: !tracker.subtasksMode
        width: root.width
        icon: "\ue14b" // ruler
        label: Tr.t("goal_value_label", Tr.isGerman)
        value: tracker.valueText
        placeholder: Tr.t("detail_prop_add", Tr.isGerman)
        open: tracker.openRow === "value" && !tracker.subtasksMode
        tapAction: () => tracker.toggleRow("value")
        editor: tracker.metricMode ? metricEditor : manualEditor
    }

    Component {
        id: manualEditor
        Item {
            implicitHeight: 36
            UiSlider {
                id: slider
                objectName: "goalSlider"
                width: parent.width - 46 - 8
                anchors.verticalCenter: parent.verticalCenter
                from: 0
                to: 100
                stepSize: 5
                value: tracker.sliderValue
                onMoved: tracker.moveSlider(slider.value)
            }
            Text {
                objectName: "goalSliderPercent"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 46
                horizontalAlignment: Text.AlignRight
                text: tracker.percentText
                font: Theme.styled(Theme.labelMedium, { weight: 600 })
                color: Theme.textPrimary
            }
        }
    }

    Component {
        id: metricEditor
        Row {
            id: fields
            spacing: 8
            readonly property real shared: (fields.width - 72 - 2 * fields.spacing) / 2
            NumberField {
                objectName: "goalCurrentField"
                width: fields.shared
                label: Tr.t("goal_current_label", Tr.isGerman)
                text: tracker.currentText
                changeAction: text => tracker.editCurrent(text)
            }
            NumberField {
                objectName: "goalTargetField"
                width: fields.shared
                label: Tr.t("goal_target_label", Tr.isGerman)
                text: tracker.targetText
                changeAction: text => tracker.editTarget(text)
            }
            NumberField {
                objectName: "goalUnitField"
                width: 72
                label: Tr.t("goal_unit_label", Tr.isGerman)
                text: tracker.unitText
                hint: Tr.t("goal_unit_hint", Tr.isGerman)
                numeric: false
                changeAction: text => tracker.editUnit(text)
            }
        }
    }
}
