import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The full form of a new task, goal, note or link: the top bar (the mode switch when the draft
// can go to quick capture), the header, the property rows of the kind, the description and the
// footer. The draft lives in the form's model; the finished node goes to `createAction` as a
// row of "nodes".
FocusScope {
    id: root

    property var initialDraft: ({})
    property string parentId
    property string fixedFacet
    property bool embedded: false
    property var createAction: null
    property var closeAction: null
    // Given: the top bar is the mode switch and the draft can go to quick capture.
    property var switchToQuickCaptureAction: null
    // Given: the top bar can be dragged and reports each movement.
    property var dragAction: null

    readonly property CreateNodeFormModel model: form
    readonly property Item titleField: header.titleField

    implicitWidth: 600
    implicitHeight: topBar.height + headerHolder.height + body.contentHeight + footer.implicitHeight

    CreateNodeFormModel {
        id: form
        objectName: "formModel"
        fixedFacet: root.fixedFacet
        parentId: root.parentId
        switchMode: root.switchToQuickCaptureAction !== null
        initialDraft: root.initialDraft
        onCreated: node => { if (root.createAction) root.createAction(node); }
        onCloseRequested: if (root.closeAction) root.closeAction()
        onQuickCaptureRequested: draft => { if (root.switchToQuickCaptureAction) root.switchToQuickCaptureAction(draft); }
        onTitleFocusRequested: header.titleField.forceActiveFocus()
    }

    Component.onCompleted: Qt.callLater(() => { if (root.visible) header.titleField.forceActiveFocus(); })

    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter", "Meta+Return", "Meta+Enter"]
        enabled: root.visible
        onActivated: form.submit()
    }

    // The project's colour washes down behind the top bar and the header, and follows a new
    // project over 200 ms.
    Rectangle {
        id: wash
        objectName: "projectWash"
        property color washTop: form.washColor
        UiColorBehavior on washTop { duration: 200 }
        width: root.width
        height: topBar.height + headerHolder.height
        gradient: Gradient {
            GradientStop { position: 0; color: wash.washTop }
            GradientStop { position: 0.75; color: Theme.alpha(wash.washTop, Math.min(wash.washTop.a, 0.03)) }
            GradientStop { position: 1; color: Theme.alpha(wash.washTop, 0) }
        }
    }

    Item {
        id: topBar
        objectName: "topBar"
        width: root.width
        height: 48

        HoverHandler {
            enabled: root.dragAction !== null
            cursorShape: Qt.SizeAllCursor
        }
        DragHandler {
            id: drag
            objectName: "topBarDrag"
            enabled: root.dragAction !== null
            target: null
            property point last: Qt.point(0, 0)
            onActiveChanged: last = Qt.point(0, 0)
            onTranslationChanged: {
                if (!active || !root.dragAction)
                    return;
                const moved = Qt.point(translation.x - last.x, translation.y - last.y);
                last = Qt.point(translation.x, translation.y);
                root.dragAction(moved);
            }
        }

        CreateModeSwitch {
            objectName: "modeSwitch"
            visible: form.switchMode
            anchors.fill: parent
            isQuick: false
            formLabel: form.formLabel
            switchAction: () => form.switchToQuickCapture()
            closeAction: () => form.close()
        }

        Row {
            visible: !form.switchMode
            x: 16
            width: parent.width - x - closeButton.width - 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

            UiIcon {
                anchors.verticalCenter: parent.verticalCenter
                glyph: form.kindIcon
                size: 18
                color: form.facetColor
            }
            Text {
                id: topTitle
                objectName: "topTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: form.topTitle
                font: Theme.styled(Theme.titleSmall, { weight: 600 })
                color: Theme.textPrimary
            }
            UiIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: form.hasParent
                glyph: "\ue0a2" // corner_down_right
                size: 12
                color: Theme.textMuted
            }
            Text {
                objectName: "parentTitle"
                anchors.verticalCenter: parent.verticalCenter
                visible: form.hasParent
                width: Math.max(0, parent.width - x)
                text: form.parentTitle
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Theme.bodySmall
                color: Theme.textMuted
            }
        }

        UiHoverIconButton {
            id: closeButton
            objectName: "closeButton"
            visible: !form.switchMode
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            icon: "\ue1b2" // x
            size: 18
            padding: 6
            semanticLabel: Tr.t("completed_tasks_close", Tr.isGerman)
            tapAction: () => form.close()
            ToolTip.visible: closeButton.hovered
            ToolTip.delay: Theme.tooltipDelayMs
            ToolTip.text: Tr.t("completed_tasks_close", Tr.isGerman)
        }
    }

    Item {
        id: headerHolder
        y: topBar.height
        width: root.width
        height: header.implicitHeight + 16

        CreateHeaderBlock {
            id: header
            objectName: "header"
            x: 16
            y: 4
            width: parent.width - 32
            kindIcon: form.kindIcon
            kindColor: form.kindColor
            kindName: form.kindName
            kindChipFill: form.kindChipFill
            kindMenuEntries: form.kindMenuEntries
            showKindChip: form.showKindChip
            titleText: form.titleText
            titleHint: form.titleHint
            projectId: form.projectId
            projectName: form.projectName
            tagIds: form.tagIds
            hasTags: form.hasTags
            showStars: form.taskOrGoal
            stars: form.stars
            titleEdited: text => { form.titleText = text; }
            submitAction: () => form.submit()
            kindAction: kind => form.chooseKind(kind)
            projectAction: id => form.chooseProject(id)
            tagsAction: ids => form.chooseTags(ids)
            starsAction: value => form.chooseStars(value)
        }
    }

    Flickable {
        id: body
        objectName: "body"
        y: topBar.height + headerHolder.height
        width: root.width
        height: Math.max(0, root.height - y - footer.height)
        contentHeight: bodyColumn.implicitHeight + 16
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: bodyColumn
            x: 16
            width: body.width - 32
            spacing: 0

            DetailSectionHeader {
                visible: form.showPropertiesSection
                text: Tr.t("create_node_properties", Tr.isGerman)
            }

            UiInlineEditRow {
                objectName: "linkRow"
                visible: form.showLinkRow
                width: bodyColumn.width
                icon: "\ue102" // link
                label: Tr.t("detail_prop_link", Tr.isGerman)
                value: form.linkValue
                placeholder: Tr.t("detail_prop_add", Tr.isGerman)
                open: form.openRow === "link"
                tapAction: () => form.toggle("link")
                editor: UiTextInput {
                    objectName: "linkField"
                    text: form.body
                    hint: Tr.t("create_node_link_url_hint", Tr.isGerman)
                    inputMethodHints: Qt.ImhUrlCharactersOnly
                    onTextEdited: form.setBody(text)
                    submitAction: () => form.submit()
                }
            }

            UiInlineEditRow {
                objectName: "goalWindowRow"
                visible: form.showGoalRows
                width: bodyColumn.width
                icon: "\ue2bd" // calendar_range
                label: Tr.t("goal_window", Tr.isGerman)
                value: form.goalWindowValue
                placeholder: Tr.t("detail_prop_add", Tr.isGerman)
                open: form.openRow === "goal_window"
                tapAction: () => form.toggle("goal_window")
                clearAction: () => form.clearGoalWindow()
                editor: UiGoalWindowFields {
                    objectName: "goalWindowFields"
                    start: form.goalStart
                    end: form.goalEnd
                    pickStart: day => form.pickGoalStart(day)
                    pickEnd: day => form.pickGoalEnd(day)
                    clearStart: () => form.clearGoalStart()
                    clearEnd: () => form.clearGoalEnd()
                }
            }

            UiInlineEditRow {
                objectName: "goalModeRow"
                visible: form.showGoalRows
                width: bodyColumn.width
                icon: "\ue180" // target
                label: Tr.t("goal_mode_label", Tr.isGerman)
                value: form.goalModeValue
                open: form.openRow === "goal_mode"
                tapAction: () => form.toggle("goal_mode")
                editor: CreateGoalModeFields {
                    objectName: "goalModeFields"
                    goalMode: form.goalMode
                    description: form.goalModeDescription
                    metricFieldsShown: form.metricFieldsShown
                    targetText: form.targetText
                    unitText: form.unitText
                    modeAction: mode => form.chooseGoalMode(mode)
                    targetEdited: text => { form.targetText = text; }
                    unitEdited: text => { form.unitText = text; }
                }
            }

            UiInlineEditRow {
                objectName: "workOnRow"
                visible: form.taskOrGoal
                width: bodyColumn.width
                icon: "\ue2b9" // calendar_days
                label: Tr.t("detail_prop_work_on", Tr.isGerman)
                value: form.properties.workOnValue
                placeholder: Tr.t("detail_prop_add", Tr.isGerman)
                open: form.openRow === "work"
                tapAction: () => form.tapWorkOn()
                clearAction: () => form.clearWorkOn()
                editor: DetailWorkOnDateEditor { model: form.properties }
            }

            UiInlineEditRow {
                objectName: "deadlineRow"
                visible: form.taskOrGoal
                width: bodyColumn.width
                icon: "\ue0d1" // flag
                label: Tr.t("create_node_deadline_2", Tr.isGerman)
                value: form.properties.deadlineValue
                valueColor: form.properties.deadlineColor
                placeholder: Tr.t("detail_prop_add", Tr.isGerman)
                tapAction: () => form.properties.pickDeadline()
                clearAction: () => form.properties.clearDeadline()
            }

            UiInlineEditRow {
                objectName: "reminderRow"
                visible: form.taskOrGoal && form.properties.showReminderRow
                width: bodyColumn.width
                icon: "\ue059" // bell
                label: Tr.t("detail_reminder", Tr.isGerman)
                value: form.properties.reminderValue
                placeholder: Tr.t("detail_prop_add", Tr.isGerman)
                open: form.openRow === "reminder"
                tapAction: () => form.toggle("reminder")
                editor: DetailReminderEditor { model: form.properties }
            }

            DetailEffortMenuRow {
                visible: form.taskOrGoal
                width: bodyColumn.width
                model: form.properties
            }

            UiInlineEditRow {
                objectName: "repeatRow"
                visible: form.taskOrGoal
                width: bodyColumn.width
                icon: "\ue146" // repeat
                label: Tr.t("detail_repeat", Tr.isGerman)
                value: form.properties.repeatValue
                placeholder: Tr.t("detail_prop_add", Tr.isGerman)
                open: form.openRow === "repeat"
                tapAction: () => form.toggle("repeat")
                editor: DetailRecurrenceEditor { model: form.properties }
            }

            Item {
                visible: form.showDivider
                width: bodyColumn.width
                height: 17
                UiSectionDivider {
                    width: parent.width
                    anchors.verticalCenter: parent.verticalCenter
                }
            }

            Column {
                objectName: "descriptionSection"
                visible: form.showDescription
                width: bodyColumn.width
                spacing: 4

                DetailSectionHeader {
                    text: Tr.t("create_node_description_notes", Tr.isGerman)
                }
                CreateDescriptionField {
                    width: parent.width
                    value: form.body
                    changeAction: text => form.setBody(text)
                }
            }
        }
    }

    UiDialogFooter {
        id: footer
        objectName: "footer"
        anchors.bottom: parent.bottom
        width: root.width
        height: implicitHeight
        primaryLabel: Tr.t("create_node_create", Tr.isGerman)
        primaryTooltip: Tr.t("create_node_submit_shortcut", Tr.isGerman)
        primaryAction: () => form.submit()
        cancelAction: () => form.close()
    }
}
