import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The kit's choice, editing, structure and chip controls in their main states, for the
// screenshots that reviewers look at.
Rectangle {
    id: root
    objectName: "root"

    property string goalMode: "manual"
    property string facet: "task"
    property string openRow: "deadline"
    property int stars: 2
    property var relationChoices: []
    property var commits: []

    width: 1000
    height: 840
    color: Theme.page

    component Caption: Text {
        font: Theme.styled(Theme.labelSmall, { weight: 500 })
        color: Theme.textMuted
    }

    Row {
        x: 24
        y: 20
        spacing: 32

        Column {
            width: 440
            spacing: 12

            Caption { text: "UiSegmentedTrack: icons and counts · expanded · UiGoalModeSwitch" }
            UiSegmentedTrack {
                objectName: "statusTrack"
                values: ["open", "today", "done", "all"]
                labels: [Tr.t("filter_task", Tr.isGerman), Tr.t("today", Tr.isGerman), Tr.t("done", Tr.isGerman), Tr.t("filter_all", Tr.isGerman)]
                icons: ["\ue16a", "\ue063", "\ue06c"]
                iconColors: [Theme.primaryAccent, Theme.warning, Theme.success]
                counts: [12, 3, 148]
                value: "today"
                changeAction: value => {}
            }
            UiSegmentedTrack {
                objectName: "facetTrack"
                width: 440
                expand: true
                values: ["all", "task", "goal"]
                labels: [Tr.t("filter_all", Tr.isGerman), Tr.t("filter_task", Tr.isGerman), Tr.t("filter_goal", Tr.isGerman)]
                value: root.facet
                changeAction: value => root.facet = value
            }
            UiGoalModeSwitch {
                objectName: "goalMode"
                mode: root.goalMode
                changeAction: value => root.goalMode = value
            }
            Row {
                spacing: 12
                UiRadioMark { selected: false }
                UiRadioMark { selected: true }
            }
            UiRelationTypeSelector {
                objectName: "relations"
                width: 440
                changeAction: kind => root.relationChoices = root.relationChoices.concat([kind])
            }

            Caption { text: "UiInlineEditRow: open with editor · hovered · empty · UiInlineTitle · UiTextInput" }
            Column {
                width: 440
                UiInlineEditRow {
                    objectName: "deadlineRow"
                    width: 440
                    icon: "\ue063"
                    label: Tr.t("create_node_deadline", Tr.isGerman)
                    value: "17.12.2026"
                    placeholder: Tr.t("detail_prop_add", Tr.isGerman)
                    valueColor: Theme.warningText
                    open: root.openRow === "deadline"
                    tapAction: () => root.openRow = root.openRow === "deadline" ? "" : "deadline"
                    clearAction: () => {}
                    editor: Component {
                        Rectangle { height: 48; radius: 8; color: Theme.card; border.color: Theme.divider
                            Text { anchors.centerIn: parent; text: "17.12.2026"; font: Theme.bodyMedium; color: Theme.textPrimary } }
                    }
                }
                UiInlineEditRow {
                    objectName: "effortRow"
                    width: 440
                    icon: "\ue087"
                    label: Tr.t("create_node_effort", Tr.isGerman)
                    value: "45 min"
                    placeholder: Tr.t("detail_prop_add", Tr.isGerman)
                    tapAction: () => {}
                    clearAction: () => {}
                }
                UiInlineEditRow {
                    objectName: "emptyRow"
                    width: 440
                    icon: "\ue304"
                    label: Tr.t("goal_window", Tr.isGerman)
                    value: ""
                    placeholder: Tr.t("detail_prop_add", Tr.isGerman)
                    tapAction: () => {}
                    clearAction: () => {}
                    editor: Component { Item { height: 20 } }
                }
            }
            UiInlineTitle {
                objectName: "title"
                width: 440
                title: "Prepare the quarterly review"
                placeholder: Tr.t("create_node_item_title", Tr.isGerman)
                commitAction: text => root.commits = root.commits.concat([text])
            }
            UiInlineTitle {
                objectName: "doneTitle"
                width: 440
                title: "Book the venue"
                done: true
                placeholder: Tr.t("create_node_item_title", Tr.isGerman)
                commitAction: text => root.commits = root.commits.concat([text])
            }
            UiTextInput {
                width: 280
                hint: "+49 151 23456789"
                prefixIcon: "\ue133" // phone
            }

            Caption { text: "UiFilledButton idle · waiting · UiDropdownField" }
            Row {
                spacing: 8
                UiFilledButton { objectName: "idleButton"; label: Tr.t("save", Tr.isGerman) }
                UiFilledButton { objectName: "waitingButton"; label: Tr.t("save", Tr.isGerman); busy: true; spinning: true }
            }
            UiDropdownField {
                objectName: "dropdown"
                width: 200
                labels: ["15 min", "30 min", "45 min", "1 h"]
                currentIndex: 1
            }
        }

        Column {
            width: 460
            spacing: 12

            Caption { text: "UiQuickChip active, tinted, inactive · UiProjectChip with and without project" }
            Flow {
                width: 460
                spacing: 6
                UiQuickChip { icon: "\ue063"; label: "Morgen"; active: true }
                UiQuickChip { icon: "\ue0d1"; label: Tr.t("facet_goal", Tr.isGerman); active: true; tint: Theme.success }
                UiQuickChip { icon: "\ue087"; label: Tr.t("create_node_effort", Tr.isGerman) }
                UiProjectChip { objectName: "projectChip"; projectId: "p-work"; changeAction: value => {} }
                UiProjectChip { objectName: "noProjectChip"; changeAction: value => {} }
            }

            Caption { text: "UiTagLabelsInline (3 and 5 tags) · UiGoalLinkBadge plain and filled" }
            UiTagLabelsInline {
                width: 460
                tags: [{ name: "home", icon: "house" }, { name: "errands", icon: "shopping_cart" }, { name: "calls", icon: "phone" }]
            }
            UiTagLabelsInline {
                objectName: "fiveTags"
                width: 460
                tags: [{ name: "home", icon: "house" }, { name: "errands", icon: "shopping_cart" }, { name: "calls", icon: "phone" },
                       { name: "reading", icon: "book_open" }, { name: "deep work", icon: "brain" }]
            }
            Row {
                spacing: 16
                UiGoalLinkBadge { title: "Ship the new onboarding flow"; maxWidth: 160; plain: true; color: Theme.success }
                UiGoalLinkBadge { title: "Run a marathon"; maxWidth: 140; plain: false; color: Theme.success }
            }

            Caption { text: "UiPriorityStarsInline · UiStarGlyph 12/20 · UiDeferArrows 0, 1, 2, 3, 7" }
            Row {
                spacing: 16
                UiPriorityStarsInline { objectName: "stars"; value: root.stars; changeAction: value => root.stars = value }
                UiStarGlyph { size: 12; color: Theme.textPrimary; anchors.verticalCenter: parent.verticalCenter }
                UiStarGlyph { size: 20; color: Theme.warning; anchors.verticalCenter: parent.verticalCenter }
                UiStarGlyph { size: 20; filled: false; color: Theme.textMuted; anchors.verticalCenter: parent.verticalCenter }
                Repeater {
                    model: [0, 1, 2, 3, 7]
                    UiDeferArrows { required property int modelData; count: modelData; anchors.verticalCenter: parent.verticalCenter }
                }
            }

            Caption { text: "UiSectionHeader · UiSectionDivider · UiHelpCard with rows · UiHelpCard without rows" }
            UiSectionHeader { title: Tr.t("create_node_properties", Tr.isGerman) }
            UiSectionDivider { width: 460 }
            UiHelpCard {
                width: 460
                icon: "\ue05f" // book_open
                title: "Dokumentation"
                subtitle: "Anleitungen und Antworten auf häufige Fragen"
                UiHelpRow { icon: "\ue082"; title: "Erste Schritte"; subtitle: "Aufgaben, Ziele und das Board"; tapAction: () => {} }
                UiHelpRow {
                    icon: "\ue10f"; title: "support@kirt.example"; subtitle: ""; tapAction: () => {}
                    trailing: UiHoverIconButton { icon: "\ue09e"; size: 14; padding: 4; tapAction: () => {} }
                }
            }
            UiHelpCard {
                objectName: "emptyCard"
                width: 460
                icon: "\ue101"
                title: "Support"
                subtitle: "Wir antworten innerhalb eines Tages."
            }
        }
    }

    UiHintBubble {
        objectName: "hintBubble"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 22
    }
}
