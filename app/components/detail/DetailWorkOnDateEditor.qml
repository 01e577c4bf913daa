import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The work-on editor: the date chip (tap to pick, x to clear), the hard-start switch, the
// postpone button where the host offers it, and how often the node was postponed.
Column {
    id: root

    property DetailPropertiesModel model: DetailPropertiesModel {}

    spacing: 0

    Flow {
        width: root.width
        spacing: 8

        UiHoverSurface {
            id: chip
            objectName: "workOnChip"
            height: 30
            horizontalPadding: 10
            verticalPadding: 0
            tapAction: () => root.model.pickWorkOnDate()
            background: Rectangle {
                radius: Theme.radiusControl
                color: root.model.workOnChipFill
                border.width: chip.focusHighlight ? 2 : 1
                border.color: root.model.workOnChipBorder
            }
            Row {
                spacing: 6
                UiIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: root.model.hasWorkOnDate ? "\ue2b9" : "\ue5b4" // calendar_days, calendar_fold
                    size: 14
                    color: root.model.workOnChipColor
                }
                Text {
                    objectName: "workOnChipText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.model.workOnChipText
                    font: Theme.styled(Theme.labelMedium, { weight: 600 })
                    color: root.model.workOnChipColor
                }
                UiHoverIconButton {
                    objectName: "workOnClear"
                    visible: root.model.hasWorkOnDate
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "\ue1b2" // x
                    size: 12
                    padding: 2
                    color: root.model.workOnChipColor
                    tapAction: () => root.model.clearWorkOnDate()
                }
            }
        }

        Item {
            id: hardStart
            objectName: "hardStart"
            visible: root.model.hasWorkOnDate
            width: hardStartRow.width
            height: 30

            Row {
                id: hardStartRow
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                UiSwitch {
                    objectName: "hardStartSwitch"
                    anchors.verticalCenter: parent.verticalCenter
                    // The compact switch: three quarters of the kit's size.
                    width: 27
                    height: 15
                    checked: root.model.hardStart
                    onToggled: value => root.model.setHardStart(value)
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: Tr.t("hard_start_chip", Tr.isGerman)
                    font: Theme.styled(Theme.labelMedium, { weight: 500 })
                    color: root.model.hardStartColor
                    TapHandler { onTapped: root.model.setHardStart(!root.model.hardStart) }
                }
            }
            HoverHandler { id: hardStartHover }
            ToolTip.visible: hardStartHover.hovered
            ToolTip.delay: Theme.tooltipDelayMs
            ToolTip.text: root.model.hardStartTooltip
        }

        UiHoverSurface {
            id: postpone
            objectName: "postponeButton"
            visible: root.model.showPostpone
            height: 30
            horizontalPadding: 10
            verticalPadding: 0
            tapAction: () => root.model.postpone()
            background: Rectangle {
                radius: Theme.radiusControl
                color: postpone.hovered ? Theme.alpha(Theme.warning, 0.12) : root.model.postponeFill
                border.width: postpone.focusHighlight ? 2 : 1
                border.color: Theme.alpha(Theme.warning, 0.6)
            }
            Row {
                spacing: 6
                UiIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: "\ue5ff" // calendar_arrow_up
                    size: 14
                    color: Theme.warning
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: Tr.t("detail_work_on_date_postpone", Tr.isGerman)
                    font: Theme.styled(Theme.labelMedium, { weight: 600 })
                    color: Theme.warning
                }
            }
        }
    }

    Row {
        objectName: "deferredLine"
        visible: root.model.deferredText.length > 0
        topPadding: 8
        spacing: 4
        UiIcon {
            anchors.verticalCenter: deferredText.verticalCenter
            glyph: "\ue1f5" // history
            size: 12
            color: root.model.mutedColor
        }
        Text {
            id: deferredText
            objectName: "deferredText"
            text: root.model.deferredText
            font: Theme.labelSmall
            color: root.model.mutedColor
        }
    }
}
