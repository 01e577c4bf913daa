import QtQuick
import Kirt

// The repeat editor: a notice when a task above repeats, the frequency pills and, for a
// repeating node, its interval, its anchor and its end date.
Column {
    id: root

    property DetailPropertiesModel model: DetailPropertiesModel {}

    spacing: 0

    component OutlinedIconButton: UiHoverSurface {
        id: button
        property string glyph
        width: 28
        height: 28
        padding: 0
        background: Rectangle {
            radius: Theme.radiusControl
            color: button.hovered ? Theme.hoverFill : "transparent"
            border.width: button.focusHighlight ? 2 : 1
            border.color: button.focusHighlight ? Theme.primaryAccent : root.model.outlineColor
        }
        UiIcon { glyph: button.glyph; size: 14; color: root.model.textColor }
    }

    Rectangle {
        objectName: "parentRepeatsNotice"
        visible: root.model.parentRepeats
        width: root.width
        height: notice.implicitHeight + 16
        radius: Theme.radiusControl
        color: root.model.noticeFill
        Row {
            id: notice
            x: 10
            y: 8
            spacing: 8
            UiIcon {
                glyph: "\ue0f9" // info
                size: 14
                color: Theme.primaryAccent
            }
            Text {
                width: root.width - 20 - 14 - 8
                text: Tr.t("detail_recurrence_parent_task_repeats_subtask", Tr.isGerman)
                wrapMode: Text.Wrap
                lineHeight: 1.4
                font: Theme.bodySmall
                color: root.model.textColor
            }
        }
    }
    Item { width: 1; height: 8; visible: root.model.parentRepeats }

    Flow {
        width: root.width
        spacing: 6
        Repeater {
            // Counted, not the list itself: the pills stay the same items when the choice
            // changes, so the one chosen by keyboard keeps its focus.
            model: root.model.frequencyPills.length
            UiPillButton {
                required property int index
                readonly property var pill: root.model.frequencyPills[index]
                objectName: "frequencyPill_" + (pill.value.length > 0 ? pill.value : "none")
                label: pill.label
                selected: pill.selected
                tapAction: () => root.model.chooseFrequency(pill.value)
            }
        }
    }

    Column {
        objectName: "recurrenceDetails"
        visible: root.model.recurring
        width: root.width
        topPadding: 8
        spacing: 8

        Row {
            width: parent.width
            spacing: 8
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: Tr.t("detail_recurrence_every", Tr.isGerman)
                font: Theme.labelMedium
                color: root.model.mutedColor
            }
            OutlinedIconButton {
                objectName: "intervalMinus"
                anchors.verticalCenter: parent.verticalCenter
                glyph: "\ue11c" // minus
                tapAction: () => root.model.stepInterval(-1)
            }
            Text {
                objectName: "intervalText"
                anchors.verticalCenter: parent.verticalCenter
                width: 34
                horizontalAlignment: Text.AlignHCenter
                text: root.model.intervalText
                font: Theme.titleSmall
                color: root.model.textColor
            }
            OutlinedIconButton {
                objectName: "intervalPlus"
                anchors.verticalCenter: parent.verticalCenter
                glyph: "\ue13d" // plus
                tapAction: () => root.model.stepInterval(1)
            }
            Text {
                objectName: "recurrenceText"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, root.width - x)
                text: root.model.recurrenceText
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Theme.styled(Theme.labelMedium, { weight: 600 })
                color: Theme.primaryAccent
            }
        }

        Flow {
            width: parent.width
            spacing: 6
            UiPillButton {
                objectName: "anchorFixed"
                label: Tr.t("detail_recurrence_fixed_schedule", Tr.isGerman)
                selected: !root.model.afterCompletion
                tapAction: () => root.model.chooseAnchor("due_date")
            }
            UiPillButton {
                objectName: "anchorCompletion"
                label: Tr.t("detail_recurrence_after_completion", Tr.isGerman)
                selected: root.model.afterCompletion
                tapAction: () => root.model.chooseAnchor("completion")
            }
        }

        Row {
            topPadding: 8
            spacing: 8
            UiIcon {
                anchors.verticalCenter: untilBox.verticalCenter
                glyph: "\ue2be" // calendar_x
                size: 14
                color: root.model.mutedColor
            }
            Text {
                anchors.verticalCenter: untilBox.verticalCenter
                text: Tr.t("detail_recurrence_ends", Tr.isGerman)
                font: Theme.labelMedium
                color: root.model.mutedColor
            }
            UiHoverSurface {
                id: untilBox
                objectName: "untilBox"
                height: 30
                horizontalPadding: 10
                verticalPadding: 0
                tapAction: () => root.model.pickRecurrenceEnd()
                background: Rectangle {
                    radius: Theme.radiusControl
                    color: untilBox.hovered ? Theme.hoverFill : "transparent"
                    border.width: untilBox.focusHighlight ? 2 : 1
                    border.color: untilBox.focusHighlight ? Theme.primaryAccent : root.model.outlineColor
                }
                Text {
                    objectName: "untilText"
                    text: root.model.untilText
                    font: Theme.labelMedium
                    color: root.model.textColor
                }
            }
            UiHoverIconButton {
                objectName: "untilClear"
                visible: root.model.hasUntil
                anchors.verticalCenter: untilBox.verticalCenter
                icon: "\ue1b2" // x
                size: 14
                padding: 4
                color: root.model.mutedColor
                tapAction: () => root.model.clearRecurrenceEnd()
            }
        }
    }
}
