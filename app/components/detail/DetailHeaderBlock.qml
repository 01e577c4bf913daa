import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The top of the detail panel: the completion control or kind icon, the editable title, the
// chips (project, stars, pause, progress, goal link) and the node's tag chips on their own row.
Column {
    id: root

    // The panel hands down its own model; alone, the view shows an empty one.
    property DetailSidebarModel model: DetailSidebarModel {}
    readonly property bool editing: titleEditor.editing
    readonly property real indent: 38

    spacing: 10

    Item {
        width: root.width
        height: Math.max(leading.height, titleEditor.height - 12)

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

        UiInlineTitle {
            id: titleEditor
            objectName: "titleEditor"
            x: root.indent - 8
            y: -6
            width: root.width - root.indent + 8
            title: root.model.title
            placeholder: Tr.t("create_node_item_title", Tr.isGerman)
            fontSize: 17
            fontWeight: 600
            done: root.model.done
            quickCapture: root.model.taskTitleMode
            commitAction: text => root.model.commitTitle(text)
        }
    }

    Flow {
        objectName: "chipRow"
        x: root.indent
        width: root.width - root.indent
        spacing: 6

        UiProjectChip {
            objectName: "projectChip"
            projectId: root.model.nodeProjectId
            projectName: root.model.nodeProjectName
            changeAction: value => root.model.chooseProject(value)
        }

        UiPriorityStarsInline {
            objectName: "stars"
            height: 26
            value: root.model.stars
            changeAction: value => root.model.setStars(value)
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

        Item {
            visible: root.model.linkedGoalTitle.length > 0
            width: goalBadge.width
            height: 26
            UiGoalLinkBadge {
                id: goalBadge
                objectName: "goalBadge"
                anchors.verticalCenter: parent.verticalCenter
                title: root.model.linkedGoalTitle
                maxWidth: 160
                plain: true
                color: root.model.goalColor
            }
        }
    }

    UiTagChips {
        objectName: "tagRow"
        x: root.indent - 6
        maxWidth: root.width - root.indent + 6
        nodeId: root.model.nodeId
        tagIds: root.model.tagIds
        changeAction: ids => root.model.setTagIds(ids)
    }
}
