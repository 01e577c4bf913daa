import QtQuick
import Kirt

// The inline editor of a goal's measurement: the mode, what it means and, for a measured value,
// the target and unit fields. Typing only reaches the owner's fields; the owner reads them when
// it submits or hands over.
Column {
    id: root

    property string goalMode: "subtasks"
    property string description
    property bool metricFieldsShown: false
    property string targetText
    property string unitText
    property var modeAction: null
    property var targetEdited: null
    property var unitEdited: null

    spacing: 6

    UiGoalModeSwitch {
        objectName: "goalModeSwitch"
        mode: root.goalMode
        changeAction: value => { if (root.modeAction) root.modeAction(value); }
    }

    Text {
        objectName: "goalModeDescription"
        width: root.width
        text: root.description
        wrapMode: Text.Wrap
        font: Theme.bodySmall
        color: Theme.textMuted
    }

    Row {
        visible: root.metricFieldsShown
        spacing: 8

        Column {
            spacing: 2
            Text {
                text: Tr.t("goal_target_label", Tr.isGerman)
                font: Theme.styled(Theme.labelSmall, { weight: 600 })
                color: Theme.textMuted
            }
            UiTextInput {
                objectName: "goalTargetField"
                width: 110
                text: root.targetText
                font: Theme.bodyMedium
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                validator: RegularExpressionValidator { regularExpression: /[0-9]*[.,]?[0-9]*/ }
                onTextEdited: if (root.targetEdited) root.targetEdited(text)
            }
        }
        Column {
            spacing: 2
            Text {
                text: Tr.t("goal_unit_label", Tr.isGerman)
                font: Theme.styled(Theme.labelSmall, { weight: 600 })
                color: Theme.textMuted
            }
            UiTextInput {
                objectName: "goalUnitField"
                width: 90
                text: root.unitText
                hint: Tr.t("goal_unit_hint", Tr.isGerman)
                font: Theme.bodyMedium
                onTextEdited: if (root.unitEdited) root.unitEdited(text)
            }
        }
    }
}
