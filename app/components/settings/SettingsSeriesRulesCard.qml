import QtQuick
import QtQuick.Layouts
import Kirt

// The recurring Google and Microsoft 365 meetings whose tasks the app creates itself: each
// rule with its source and lead time, a switch and the edit button. Rules are made in a
// meeting's dialog, never here.
SettingsCardFrame {
    id: root

    icon: "\ue636" // calendar-sync
    title: Tr.t("settings_series_rules_title", Tr.isGerman)

    SettingsSeriesRulesModel { id: rules }

    Text {
        objectName: "seriesRulesDesc"
        Layout.fillWidth: true
        text: Tr.t("settings_series_rules_desc", Tr.isGerman)
        wrapMode: Text.Wrap
        font: Theme.bodySmall
        color: Theme.textMuted
    }
    Text {
        objectName: "seriesRulesEmpty"
        Layout.fillWidth: true
        visible: rules.empty
        text: Tr.t("settings_series_rules_empty", Tr.isGerman)
        wrapMode: Text.Wrap
        font: Theme.styled(Theme.bodySmall, { italic: true })
        color: Theme.textMuted
    }
    Repeater {
        model: rules.rows

        Item {
            id: ruleRow
            required property var modelData
            required property int index

            objectName: "seriesRule_" + ruleRow.index
            Layout.fillWidth: true
            implicitHeight: Math.max(texts.implicitHeight, edit.implicitHeight)

            Column {
                id: texts
                anchors.left: parent.left
                anchors.right: ruleSwitch.left
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2

                Text {
                    objectName: "seriesRuleTitle"
                    width: parent.width
                    text: ruleRow.modelData.title
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: Theme.styled(Theme.bodyMedium, { weight: 600 })
                    color: Theme.textPrimary
                }
                Text {
                    objectName: "seriesRuleDetail"
                    width: parent.width
                    text: ruleRow.modelData.detail
                    elide: Text.ElideRight
                    font: Theme.bodySmall
                    color: Theme.textMuted
                }
            }
            UiSwitch {
                id: ruleSwitch
                objectName: "seriesRuleSwitch"
                anchors.right: edit.left
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                checked: ruleRow.modelData.enabled
                Accessible.role: Accessible.CheckBox
                Accessible.name: ruleRow.modelData.title
                Accessible.checked: ruleRow.modelData.enabled
                Keys.onReturnPressed: rules.setEnabled(ruleRow.index, !ruleRow.modelData.enabled)
                Keys.onEnterPressed: rules.setEnabled(ruleRow.index, !ruleRow.modelData.enabled)
                onToggled: value => rules.setEnabled(ruleRow.index, value)
            }
            UiGhostIconButton {
                id: edit
                objectName: "seriesRuleEdit"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                icon: "\ue1f9" // pencil
                color: Theme.textMuted
                tooltip: Tr.t("calendar_series_rule_edit", Tr.isGerman)
                pressAction: () => rules.edit(edit, ruleRow.index)
            }
        }
    }
}
