import QtQuick
import QtQuick.Controls.Basic
import Kirt

// Sets up, edits, pauses or deletes the rule that makes a task of every event of one recurring
// series. The model holds the edited values; saving and deleting run after the dialog closed.
UiCenteredDialog {
    id: root

    property CalendarSeriesRuleDialogModel model

    shown: true
    wantedWidth: 440
    onDismissed: root.shown = false

    // The view stays empty until it has its model.
    Loader {
        active: root.model !== null
        sourceComponent: Component {
            Item {
                Connections {
                    target: root.model
                    function onCloseRequested() { root.shown = false; }
                }

                implicitHeight: scroller.height + 20 + 16 + actions.implicitHeight + 16

                ScrollView {
                    id: scroller
                    objectName: "ruleScroller"
                    x: 20
                    y: 20
                    width: parent.width - 40
                    height: Math.min(form.implicitHeight, Math.max(200, (root.parent ? root.parent.height : 640) - 180))
                    contentWidth: availableWidth
                    clip: true

                    Column {
                        id: form
                        width: scroller.availableWidth
                        spacing: 6

                        Text {
                            objectName: "ruleTitle"
                            width: parent.width
                            text: Tr.t("calendar_series_rule_title", Tr.isGerman)
                            wrapMode: Text.WordWrap
                            font: Theme.styled(Theme.titleMedium, { weight: 600 })
                            color: Theme.textPrimary
                        }
                        Text {
                            objectName: "ruleIntro"
                            width: parent.width
                            text: root.model.intro
                            wrapMode: Text.WordWrap
                            font: Theme.bodySmall
                            color: Theme.textMuted
                        }
                        Item { width: 1; height: 4 }
                        UiBarToggle {
                            objectName: "ruleEnabled"
                            icon: "\ue636" // calendar-sync
                            label: Tr.t("calendar_series_rule_enabled", Tr.isGerman)
                            showSwitch: true
                            active: root.model.enabled
                            tapAction: () => root.model.enabled = !root.model.enabled
                        }
                        Item { width: 1; height: 4 }
                        DialogSectionLabel { text: Tr.t("calendar_series_rule_task_title", Tr.isGerman) }
                        UiTextInput {
                            objectName: "ruleTaskTitle"
                            width: parent.width
                            text: root.model.title
                            hint: root.model.seriesName
                            onTextEdited: root.model.title = text
                        }
                        DialogSectionLabel { text: Tr.t("calendar_series_rule_due", Tr.isGerman); topPadding: 8 }
                        Row {
                            width: parent.width
                            spacing: 8
                            UiTextInput {
                                objectName: "ruleAmount"
                                width: 72
                                text: root.model.amountText
                                inputMethodHints: Qt.ImhDigitsOnly
                                onTextEdited: root.model.amountText = text
                            }
                            DialogChoiceField {
                                objectName: "ruleUnit"
                                width: (parent.width - 72 - 16) * 0.42
                                choices: root.model.unitChoices
                                current: root.model.unit
                                chooseAction: value => root.model.chooseUnit(value)
                            }
                            DialogChoiceField {
                                objectName: "ruleBefore"
                                width: (parent.width - 72 - 16) * 0.58
                                choices: root.model.beforeChoices
                                current: root.model.before
                                chooseAction: value => root.model.chooseBefore(value)
                            }
                        }
                        Text {
                            width: parent.width
                            text: Tr.t("calendar_series_rule_due_hint", Tr.isGerman)
                            wrapMode: Text.WordWrap
                            font: Theme.labelSmall
                            color: Theme.textMuted
                        }
                        Row {
                            width: parent.width
                            spacing: 12
                            topPadding: 8
                            Column {
                                width: (parent.width - 12) / 2
                                spacing: 6
                                DialogSectionLabel { text: Tr.t("calendar_series_rule_lead", Tr.isGerman) }
                                DialogChoiceField {
                                    objectName: "ruleLead"
                                    width: parent.width
                                    choices: root.model.leadChoices
                                    current: root.model.leadDays
                                    chooseAction: value => root.model.chooseLeadDays(value)
                                }
                            }
                            Column {
                                width: (parent.width - 12) / 2
                                spacing: 6
                                DialogSectionLabel { text: Tr.t("calendar_series_rule_effort", Tr.isGerman) }
                                DialogChoiceField {
                                    objectName: "ruleEstimate"
                                    width: parent.width
                                    choices: root.model.estimateChoices
                                    current: root.model.estimate
                                    chooseAction: value => root.model.chooseEstimate(value)
                                }
                            }
                        }
                        Column {
                            objectName: "ruleProjectSection"
                            visible: root.model.showProjects
                            width: parent.width
                            spacing: 6
                            topPadding: 8
                            DialogSectionLabel { text: Tr.t("create_node_project", Tr.isGerman) }
                            DialogChoiceField {
                                objectName: "ruleProject"
                                width: parent.width
                                choices: root.model.projectChoices
                                current: root.model.shownProjectId
                                chooseAction: value => root.model.chooseProject(value)
                            }
                        }
                        DialogSectionLabel { text: Tr.t("calendar_series_rule_body", Tr.isGerman); topPadding: 8 }
                        TextArea {
                            id: bodyField
                            objectName: "ruleBody"
                            width: parent.width
                            height: Math.min(Math.max(bodyField.implicitHeight, 2 * 20 + 16), 5 * 20 + 16)
                            text: root.model.body
                            placeholderText: Tr.t("calendar_series_rule_body_hint", Tr.isGerman)
                            placeholderTextColor: Theme.textMuted
                            wrapMode: TextEdit.Wrap
                            font: Theme.bodyMedium
                            color: Theme.textPrimary
                            padding: 8
                            onTextChanged: root.model.body = bodyField.text
                            background: Rectangle {
                                radius: Theme.radiusControl
                                color: Theme.page
                                border.width: bodyField.activeFocus ? 1.5 : 1
                                border.color: bodyField.activeFocus ? Theme.primaryAccent : Theme.divider
                            }
                        }
                    }
                }

                Row {
                    id: actions
                    anchors.right: parent.right
                    anchors.rightMargin: 20
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 16
                    spacing: 8
                    layoutDirection: Qt.LeftToRight

                    UiHoverSurface {
                        objectName: "ruleDelete"
                        visible: root.model.showDelete
                        anchors.verticalCenter: parent.verticalCenter
                        horizontalPadding: 12
                        verticalPadding: 8
                        tapAction: () => root.model.remove()
                        Row {
                            spacing: 6
                            UiIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                glyph: "\ue18e" // trash-2
                                size: 14
                                color: Theme.danger
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: Tr.t("calendar_series_rule_delete", Tr.isGerman)
                                font: Theme.styled(Theme.labelMedium, { weight: 600 })
                                color: Theme.danger
                            }
                        }
                    }
                    DialogTextButton {
                        objectName: "ruleCancel"
                        anchors.verticalCenter: parent.verticalCenter
                        label: Tr.t("cancel", Tr.isGerman)
                        tapAction: () => root.shown = false
                    }
                    UiFilledButton {
                        objectName: "ruleSave"
                        anchors.verticalCenter: parent.verticalCenter
                        label: Tr.t("save", Tr.isGerman)
                        tapAction: () => root.model.save()
                    }
                }
            }
        }
    }
}
