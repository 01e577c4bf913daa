import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The quick capture window: one line of capture shorthand, coloured as it is read, with
// suggestions for a half-typed project, tag or goal link, chips for the values the line does not
// type, and a footer with the keys or the running count. Enter captures and keeps the window
// open for the next line; Ctrl+Enter captures and closes; Shift+Enter opens the details; the
// mode switch or Ctrl+Shift+Enter hands the line to the full form as a draft.
UiDialogHost {
    id: root

    // A draft from the create form (a "nodes" row); empty for a fresh window.
    property var initialDraft: ({})
    // Receives each captured node as a "nodes" row; the window does not wait for it.
    property var createAction: null
    // Receives the draft (a "nodes" row with the id "draft") for the full form.
    property var switchToFormAction: null

    readonly property QuickCaptureModel model: capture
    readonly property Item card: card
    readonly property Item input: input

    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 160; easing.type: Easing.OutCubic }
    }

    onOpened: Qt.callLater(() => { if (root.opened) input.forceActiveFocus(); })
    onClosed: capture.windowClosed()
    Component.onCompleted: capture.start(root.initialDraft)

    // The keys of the whole window. Each combination matches exactly; Cmd counts as Ctrl.
    function handleKey(event, inInput) {
        const mods = event.modifiers & ~Qt.KeypadModifier;
        const ctrl = mods === Qt.ControlModifier || mods === Qt.MetaModifier;
        const ctrlShift = mods === (Qt.ControlModifier | Qt.ShiftModifier) || mods === (Qt.MetaModifier | Qt.ShiftModifier);
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            if (ctrl)
                capture.submit(true);
            else if (ctrlShift)
                capture.switchToForm();
            else if (mods === Qt.ShiftModifier)
                capture.showDetailsField();
            else if (mods === Qt.NoModifier && inInput)
                capture.submit(false);
            else
                return;
            event.accepted = true;
        } else if (event.key === Qt.Key_Tab && mods === Qt.NoModifier && inInput) {
            // With suggestions Tab takes the first; without, it moves on as in any one-line field
            // rather than typing a tab into the line.
            if (capture.hasSuggestions) {
                capture.pickFirstSuggestion();
            } else {
                const next = input.nextItemInFocusChain(true);
                if (next)
                    next.forceActiveFocus(Qt.TabFocusReason);
            }
            event.accepted = true;
        } else if (event.key === Qt.Key_Backtab && inInput) {
            const previous = input.nextItemInFocusChain(false);
            if (previous)
                previous.forceActiveFocus(Qt.BacktabFocusReason);
            event.accepted = true;
        }
    }

    contentItem: Item {
        id: layer

        QuickCaptureModel {
            id: capture
            objectName: "captureModel"
            windowWidth: layer.width
            windowHeight: layer.height
            onCreated: node => { if (root.createAction) root.createAction(node); }
            onCloseRequested: root.close()
            onSwitchToFormRequested: draft => {
                root.close();
                if (root.switchToFormAction)
                    root.switchToFormAction(draft);
            }
            onInputReplaced: text => {
                input.text = text;
                input.cursorPosition = input.length;
            }
            onDetailsReplaced: text => { details.text = text; }
            onFocusInputRequested: input.forceActiveFocus()
            onFocusDetailsRequested: Qt.callLater(() => { if (details.visible) details.forceActiveFocus(); })
        }

        Rectangle {
            objectName: "barrier"
            anchors.fill: parent
            color: "black"
            opacity: capture.barrierOpacity

            MouseArea {
                anchors.fill: parent
                onClicked: root.close()
            }
        }

        UiModalCard {
            id: card
            objectName: "card"
            wantedWidth: capture.cardWidth
            windowWidth: layer.width
            maxHeight: capture.maxCardHeight
            x: Math.round((layer.width - width) / 2)
            y: capture.cardTop

            // Taps on the card stay on the card.
            MouseArea {
                id: content
                acceptedButtons: Qt.AllButtons
                implicitHeight: header.height + body.implicitHeight + footer.implicitHeight

                CreateModeSwitch {
                    id: header
                    objectName: "modeSwitch"
                    width: parent.width
                    isQuick: true
                    formLabel: Tr.t("create_new_node", Tr.isGerman)
                    switchAction: () => capture.switchToForm()
                    closeAction: () => root.close()
                }

                Column {
                    id: body
                    objectName: "body"
                    x: 16
                    y: header.height
                    width: parent.width - 32
                    topPadding: 4
                    bottomPadding: 12

                    // The input row: the kind's icon and the line.
                    Item {
                        width: parent.width
                        height: Math.max(28, input.implicitHeight)

                        UiIcon {
                            objectName: "kindIcon"
                            anchors.verticalCenter: parent.verticalCenter
                            glyph: capture.kindIcon
                            size: 20
                            color: capture.kindIconColor
                        }

                        Flickable {
                            id: inputView
                            x: 32
                            width: parent.width - x
                            height: parent.height
                            contentWidth: Math.max(width, input.implicitWidth)
                            contentHeight: height
                            flickableDirection: Flickable.HorizontalFlick
                            interactive: false
                            clip: true

                            function keepCaretInView(caret) {
                                if (caret.x < contentX)
                                    contentX = caret.x;
                                else if (caret.x + caret.width + 2 > contentX + width)
                                    contentX = caret.x + caret.width + 2 - width;
                            }

                            TextEdit {
                                id: input
                                objectName: "captureInput"
                                width: inputView.contentWidth
                                height: inputView.height
                                verticalAlignment: TextEdit.AlignVCenter
                                wrapMode: TextEdit.NoWrap
                                textFormat: TextEdit.PlainText
                                selectByMouse: true
                                focus: true
                                font: Theme.styled(Theme.titleLarge, { weight: 600, letterSpacing: 0 })
                                color: Theme.textPrimary
                                selectionColor: Theme.alpha(Theme.primaryAccent, 0.35)
                                selectedTextColor: Theme.textPrimary
                                Accessible.name: Tr.t("quick_capture_hint", Tr.isGerman)
                                Keys.onPressed: event => root.handleKey(event, true)
                                onCursorRectangleChanged: inputView.keepCaretInView(cursorRectangle)
                                onTextChanged: {
                                    // One line: a pasted line break becomes a blank.
                                    if (/[\r\n\u2029]/.test(text)) {
                                        text = text.replace(/[\r\n\u2029]+/g, " ");
                                        cursorPosition = length;
                                        return;
                                    }
                                    capture.text = text;
                                }

                                Text {
                                    objectName: "captureHint"
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: input.length === 0
                                    text: Tr.t("quick_capture_hint", Tr.isGerman)
                                    font: input.font
                                    color: Theme.alpha(Theme.textMuted, 0.6)
                                }
                            }
                        }

                        QuickCaptureTextController {
                            objectName: "captureColouring"
                            document: input.textDocument
                        }
                    }

                    // The details, which become the body.
                    Flickable {
                        id: detailsView
                        objectName: "detailsView"
                        visible: capture.showDetails
                        x: 32
                        width: parent.width - 32
                        height: visible ? Math.min(details.implicitHeight, detailsLines.height * 5 + details.topPadding + details.bottomPadding) : 0
                        contentHeight: details.implicitHeight
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds

                        TextArea.flickable: TextArea {
                            id: details
                            objectName: "detailsField"
                            leftPadding: 0
                            rightPadding: 0
                            topPadding: 6
                            bottomPadding: 6
                            wrapMode: TextEdit.Wrap
                            placeholderText: Tr.t("quick_capture_details_hint", Tr.isGerman)
                            placeholderTextColor: Theme.alpha(Theme.textMuted, 0.6)
                            font: Theme.styled(Theme.bodyMedium, { weight: 400 })
                            color: Theme.textPrimary
                            selectionColor: Theme.alpha(Theme.primaryAccent, 0.35)
                            selectedTextColor: Theme.textPrimary
                            background: null
                            Keys.onPressed: event => root.handleKey(event, false)
                            onTextChanged: capture.details = text
                        }
                        // One line of the details' font, for the five-line cap.
                        Text {
                            id: detailsLines
                            visible: false
                            text: "X"
                            font: details.font
                        }
                    }

                    // The suggestions for the half-typed word.
                    Repeater {
                        model: [
                            { name: "projectSuggestions", list: capture.projectSuggestions, icon: "\ue0d7", pick: id => capture.pickProjectSuggestion(id) },
                            { name: "tagSuggestions", list: capture.tagSuggestions, icon: "", pick: id => capture.pickTagSuggestion(id) },
                            { name: "goalSuggestions", list: capture.goalSuggestions, icon: "", pick: id => capture.pickGoalSuggestion(id) }
                        ]
                        Item {
                            id: suggestionRow
                            required property var modelData
                            objectName: modelData.name
                            visible: modelData.list.length > 0
                            width: body.width
                            height: visible ? flow.implicitHeight + 8 : 0

                            Flow {
                                id: flow
                                x: 36
                                y: 8
                                width: parent.width - 36
                                spacing: 6

                                Repeater {
                                    model: suggestionRow.modelData.list
                                    UiQuickChip {
                                        required property var modelData
                                        objectName: "suggestion_" + modelData.id
                                        icon: modelData.icon !== undefined ? modelData.icon
                                            : suggestionRow.modelData.icon.length > 0 ? suggestionRow.modelData.icon : goalChip.model.icon
                                        label: modelData.name
                                        active: true
                                        tint: modelData.color !== undefined ? modelData.color
                                            : suggestionRow.modelData.name === "goalSuggestions" ? goalChip.model.tint : undefined
                                        tapAction: () => suggestionRow.modelData.pick(modelData.id)
                                    }
                                }
                            }
                        }
                    }

                    Item { width: 1; height: 8 }

                    // The chips of the values the line does not type.
                    Flow {
                        id: chips
                        objectName: "chipRow"
                        x: 36
                        width: parent.width - 36
                        spacing: 6

                        UiQuickChip {
                            objectName: "kindChip"
                            icon: capture.kindIcon
                            label: Tr.t(capture.isGoal ? "facet_goal" : "facet_task", Tr.isGerman)
                            active: true
                            tint: capture.kindTint
                            tapAction: () => capture.toggleKind()
                        }
                        UiProjectChip {
                            objectName: "projectChip"
                            projectId: capture.projectId
                            changeAction: value => capture.chooseProject(value)
                        }
                        QuickCaptureGoalChip {
                            id: goalChip
                            objectName: "goalChipHolder"
                            visible: !capture.isGoal && goalChip.model.shown
                            goalId: capture.goalId
                            changeAction: value => capture.chooseGoal(value)
                        }
                        Item {
                            objectName: "dateChipHolder"
                            implicitWidth: dateChip.implicitWidth
                            implicitHeight: dateChip.implicitHeight
                            width: implicitWidth
                            height: implicitHeight

                            UiQuickChip {
                                id: dateChip
                                objectName: "dateChip"
                                icon: "\ue063" // calendar
                                label: capture.dateLabel
                                active: capture.hasDate
                                tapAction: () => dateMenu.open()
                            }
                            UiPopupMenu {
                                id: dateMenu
                                objectName: "dateMenu"
                                y: dateChip.height + 4
                                width: 200
                                radius: 8

                                Repeater {
                                    model: capture.dateMenu
                                    Column {
                                        required property var modelData
                                        width: dateMenu.availableWidth
                                        Item {
                                            objectName: "dateMenu_divider"
                                            visible: modelData.value === "none"
                                            width: parent.width
                                            height: 8
                                            Rectangle { anchors.centerIn: parent; width: parent.width - 16; height: 1; color: Theme.divider }
                                        }
                                        UiMenuEntry {
                                            objectName: "dateMenu_" + modelData.value
                                            height: 34
                                            onClicked: {
                                                dateMenu.close();
                                                capture.pickDate(modelData.value);
                                            }
                                            Text {
                                                anchors.verticalCenter: parent.verticalCenter
                                                width: parent.width
                                                text: modelData.label
                                                elide: Text.ElideRight
                                                font: Theme.styled(Theme.bodyMedium, { weight: 500 })
                                                color: modelData.muted ? Theme.textMuted : Theme.textPrimary
                                            }
                                        }
                                    }
                                }
                            }
                        }
                        Item {
                            objectName: "effortChipHolder"
                            implicitWidth: effortChip.implicitWidth
                            implicitHeight: effortChip.implicitHeight
                            width: implicitWidth
                            height: implicitHeight

                            UiQuickChip {
                                id: effortChip
                                objectName: "effortChip"
                                icon: "\ue1e0" // timer
                                label: capture.effortLabel
                                active: capture.estimateMin > 0
                                tapAction: () => effortMenu.open()
                            }
                            UiPopupMenu {
                                id: effortMenu
                                objectName: "effortMenu"
                                y: effortChip.height + 4
                                width: 180
                                radius: 8

                                Repeater {
                                    model: capture.effortMenu
                                    Column {
                                        required property var modelData
                                        width: effortMenu.availableWidth
                                        Item {
                                            objectName: "effortMenu_divider"
                                            visible: modelData.value === 0
                                            width: parent.width
                                            height: 8
                                            Rectangle { anchors.centerIn: parent; width: parent.width - 16; height: 1; color: Theme.divider }
                                        }
                                        UiMenuEntry {
                                            objectName: "effortMenu_" + modelData.value
                                            height: 34
                                            onClicked: {
                                                effortMenu.close();
                                                capture.chooseEffort(modelData.value);
                                            }
                                            Text {
                                                objectName: "effortMenuText"
                                                anchors.verticalCenter: parent.verticalCenter
                                                width: parent.width
                                                text: modelData.label
                                                elide: Text.ElideRight
                                                font: Theme.styled(Theme.bodyMedium, { weight: modelData.current ? 600 : 500 })
                                                color: modelData.muted ? Theme.textMuted : Theme.textPrimary
                                            }
                                        }
                                    }
                                }
                            }
                        }
                        UiPriorityStarsInline {
                            objectName: "stars"
                            height: dateChip.height
                            value: capture.stars
                            changeAction: value => capture.chooseStars(value)
                        }
                    }
                }

                // The footer: the shorthand link or the count, the keys, and the shorthand table.
                Rectangle {
                    id: footer
                    objectName: "footer"
                    y: header.height + body.implicitHeight
                    width: parent.width
                    implicitHeight: footerLine.height + 16 + (capture.showSyntax ? 8 + syntaxTable.implicitHeight : 0)
                    height: Math.max(0, Math.min(implicitHeight, content.height - y))
                    color: Theme.alpha(Theme.textPrimary, Theme.isDarkMode ? 0.03 : 0.025)

                    Rectangle {
                        width: parent.width
                        height: 1
                        color: Theme.alpha(Theme.textMuted, 0.15)
                    }

                    // Two pieces at either end, the second below the first when they do not fit.
                    Item {
                        id: footerLine
                        readonly property bool fits: leading.width + 12 + keys.implicitWidth <= width
                        x: 16
                        y: 8
                        width: parent.width - 32
                        height: fits ? Math.max(leading.height, keys.height) : leading.height + 4 + keys.height

                        Item {
                            id: leading
                            width: capture.count > 0 ? countRow.implicitWidth : syntaxLink.implicitWidth
                            height: Math.max(countRow.implicitHeight, syntaxLink.implicitHeight)

                            Row {
                                id: syntaxLink
                                objectName: "syntaxLink"
                                visible: capture.count < 1
                                spacing: 4
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: Tr.t(capture.showSyntax ? "capture_syntax_hide" : "capture_syntax_show", Tr.isGerman)
                                    font: Theme.styled(Theme.bodySmall, { weight: 500 })
                                    color: Theme.alpha(Theme.textMuted, 0.85)
                                }
                                UiIcon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    glyph: capture.showSyntax ? "\ue070" : "\ue06d" // chevron_up, chevron_down
                                    size: 12
                                    color: Theme.alpha(Theme.textMuted, 0.85)
                                }
                                HoverHandler { cursorShape: Qt.PointingHandCursor }
                                TapHandler { onTapped: capture.toggleSyntax() }
                                Accessible.role: Accessible.Link
                                Accessible.name: Tr.t(capture.showSyntax ? "capture_syntax_hide" : "capture_syntax_show", Tr.isGerman)
                            }

                            Row {
                                id: countRow
                                objectName: "captureCount"
                                visible: capture.count > 0
                                spacing: 4
                                UiIcon {
                                    anchors.verticalCenter: parent.verticalCenter
                                    glyph: "\ue226" // circle_check
                                    size: 12
                                    color: Theme.success
                                }
                                Text {
                                    objectName: "captureCountText"
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: Tr.t("quick_capture_count", Tr.isGerman, { count: capture.count })
                                    font: Theme.styled(Theme.bodySmall, { weight: 600 })
                                    color: Theme.success
                                }
                            }
                        }

                        Text {
                            id: keys
                            objectName: "keysHint"
                            x: footerLine.fits ? footerLine.width - width : 0
                            y: footerLine.fits ? (leading.height - height) / 2 : leading.height + 4
                            width: Math.min(implicitWidth, footerLine.width)
                            text: Tr.t("quick_capture_keys", Tr.isGerman, { mod: Tr.t("quick_capture_mod_ctrl", Tr.isGerman) })
                            wrapMode: Text.Wrap
                            font: Theme.styled(Theme.bodySmall, { weight: 500 })
                            color: Theme.alpha(Theme.textMuted, 0.85)
                        }
                    }

                    Flickable {
                        id: syntaxView
                        objectName: "syntaxView"
                        visible: capture.showSyntax
                        x: 16
                        y: footerLine.y + footerLine.height + 8
                        width: parent.width - 32
                        height: Math.max(0, footer.height - y - 8)
                        contentHeight: syntaxTable.implicitHeight
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds

                        UiCaptureSyntaxTable {
                            id: syntaxTable
                            objectName: "syntaxTable"
                            width: syntaxView.width
                            compact: true
                        }
                    }
                }
            }
        }
    }
}
