import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The top of the detail panel: the completion control or kind icon, the editable title, the
// chips (project, stars, pause, progress, goal link) and the node's tags on their own row.
Column {
    id: root

    // The panel hands down its own model; alone, the view shows an empty one.
    property DetailSidebarModel model: DetailSidebarModel {}
    readonly property bool editing: titleField.visible
    readonly property real indent: 38

    spacing: 10

    function startEditing() {
        titleField.text = root.model.title
        titleField.visible = true
        titleField.forceActiveFocus()
        titleField.selectAll()
    }
    function finishEditing(commit) {
        if (!titleField.visible)
            return
        // Hidden first, so the focus loss that follows does not commit a second time.
        titleField.visible = false
        if (commit)
            root.model.commitTitle(titleField.text)
    }

    Item {
        width: root.width
        height: Math.max(leading.height, titleArea.height)

        Item {
            id: leading
            width: 28
            height: 28
            y: 0

            UiHoverSurface {
                objectName: "doneToggle"
                anchors.fill: parent
                visible: root.model.checkable
                radius: width / 2
                horizontalPadding: 0
                tapAction: () => root.model.toggleDone()
                Accessible.name: Tr.t("detail_done", Tr.isGerman)

                Item {
                    width: 20
                    height: 20
                    Rectangle {
                        anchors.fill: parent
                        radius: width / 2
                        visible: root.model.leadingControl === "done"
                        color: root.model.leadingColor
                    }
                    UiIcon {
                        anchors.centerIn: parent
                        glyph: root.model.leadingIcon
                        size: root.model.leadingControl === "done" ? 13 : 20
                        color: root.model.leadingControl === "done" ? root.model.backgroundColor : root.model.leadingColor
                    }
                }
            }
            UiIcon {
                objectName: "kindIcon"
                anchors.centerIn: parent
                visible: !root.model.checkable
                glyph: root.model.leadingIcon
                size: 20
                color: root.model.leadingColor
            }
        }

        Item {
            id: titleArea
            x: root.indent
            width: root.width - root.indent
            height: Math.max(titleText.implicitHeight, titleField.visible ? titleField.implicitHeight : 0) + 4

            Text {
                id: titleText
                objectName: "titleText"
                y: 2
                width: parent.width
                visible: !titleField.visible
                text: root.model.title.length > 0 ? root.model.title : Tr.t("create_node_item_title", Tr.isGerman)
                wrapMode: Text.Wrap
                font: Theme.styled(Theme.titleLarge, { strikeout: root.model.done })
                color: root.model.title.length > 0 ? root.model.textColor : root.model.mutedColor
                opacity: root.model.done ? 0.7 : 1

                HoverHandler { cursorShape: Qt.IBeamCursor }
                TapHandler { onTapped: root.startEditing() }
            }

            TextArea {
                id: titleField
                objectName: "titleField"
                x: -6
                width: parent.width + 6
                visible: false
                wrapMode: TextEdit.Wrap
                placeholderText: Tr.t("create_node_item_title", Tr.isGerman)
                font: Theme.titleLarge
                color: root.model.textColor
                placeholderTextColor: root.model.mutedColor
                selectionColor: Theme.alpha(Theme.primaryAccent, 0.35)
                selectedTextColor: root.model.textColor
                leftPadding: 6
                rightPadding: 6
                topPadding: 2
                bottomPadding: 2
                background: Rectangle {
                    radius: Theme.radiusControl
                    color: "transparent"
                    border.width: 1
                    border.color: Theme.alpha(Theme.primaryAccent, 0.6)
                }
                Keys.onReturnPressed: root.finishEditing(true)
                Keys.onEnterPressed: root.finishEditing(true)
                Keys.onEscapePressed: root.finishEditing(false)
                onActiveFocusChanged: if (!activeFocus) root.finishEditing(true)
            }

            DetailTitleHighlighter {
                document: titleField.textDocument
                active: root.model.taskTitleMode && titleField.visible
                oldTitle: root.model.title
            }
        }
    }

    Flow {
        objectName: "chipRow"
        x: root.indent
        width: root.width - root.indent
        spacing: 6

        DetailQuickChip {
            objectName: "projectChip"
            icon: "\ue0d7" // folder
            label: root.model.hasProject ? root.model.projectName : Tr.t("detail_no_project", Tr.isGerman)
            active: root.model.hasProject
            tint: root.model.projectColor
            mutedColor: root.model.mutedColor
        }

        Row {
            objectName: "stars"
            height: 26
            Repeater {
                model: 3
                UiHoverSurface {
                    required property int index
                    objectName: "star" + (index + 1)
                    anchors.verticalCenter: parent.verticalCenter
                    horizontalPadding: 2
                    verticalPadding: 4
                    radius: 6
                    tapAction: () => root.model.tapStar(index + 1)
                    UiStar {
                        size: 16
                        filled: index < root.model.stars
                        color: index < root.model.stars ? Theme.warning : Theme.alpha(root.model.mutedColor, 0.6)
                    }
                }
            }
        }

        UiHoverSurface {
            objectName: "pauseToggle"
            visible: root.model.showPauseToggle
            height: 26
            radius: height / 2
            horizontalPadding: 8
            tapAction: () => root.model.togglePause()
            Accessible.name: Tr.t("detail_hold", Tr.isGerman)
            ToolTip.visible: hovered
            ToolTip.delay: Theme.tooltipDelayMs
            ToolTip.text: Tr.t("detail_hold", Tr.isGerman)
            background: Rectangle {
                radius: height / 2
                color: root.model.pauseFill
                border.width: 1
                border.color: parent.focusHighlight ? Theme.primaryAccent : Theme.alpha(root.model.pauseColor, 0.3)
            }
            UiIcon {
                glyph: "\ue12e" // pause
                size: 16
                color: root.model.pauseColor
            }
        }

        DetailProgressChips {
            objectName: "progressChips"
            visible: root.model.showProgressChips
            width: parent.width
            model: root.model
        }

        DetailQuickChip {
            objectName: "goalBadge"
            visible: root.model.linkedGoalTitle.length > 0
            maxWidth: 160
            icon: "\ue180" // target
            label: root.model.linkedGoalTitle
            mutedColor: root.model.goalColor
            plain: true
            ToolTip.visible: hovered
            ToolTip.delay: Theme.tooltipDelayMs
            ToolTip.text: Tr.t("goal_linked_badge_tooltip", Tr.isGerman, { goal: root.model.linkedGoalTitle })
        }
    }

    Flow {
        objectName: "tagRow"
        x: root.indent
        width: root.width - root.indent
        visible: root.model.hasTags
        spacing: 6

        Repeater {
            model: root.model.tags
            DetailQuickChip {
                required property var modelData
                icon: modelData.icon
                label: modelData.name
                mutedColor: root.model.mutedColor
            }
        }
    }
}
