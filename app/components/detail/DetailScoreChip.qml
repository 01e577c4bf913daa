import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The node's attention score in the panel's toolbar; a tap explains it in a dialog.
Item {
    id: root

    // The panel hands down its own model; alone, the view shows an empty one.
    property DetailSidebarModel model: DetailSidebarModel {}

    visible: root.model.hasScore
    implicitWidth: chip.implicitWidth
    implicitHeight: chip.implicitHeight

    UiHoverSurface {
        id: chip
        objectName: "scoreChipSurface"
        anchors.fill: parent
        radius: height / 2
        horizontalPadding: 8
        verticalPadding: 3
        tapAction: () => dialog.show(root.model.nodeId)
        Accessible.name: Tr.t("detail_score_why", Tr.isGerman)
        ToolTip.visible: chip.hovered
        ToolTip.delay: Theme.tooltipDelayMs
        ToolTip.text: Tr.t("detail_score_why", Tr.isGerman)

        background: Rectangle {
            radius: chip.radius
            color: chip.hovered ? Theme.hoverFill : "transparent"
            border.width: 1
            border.color: chip.focusHighlight ? Theme.primaryAccent : Theme.alpha(root.model.mutedColor, 0.3)
        }

        Row {
            spacing: 3
            UiIcon {
                anchors.verticalCenter: parent.verticalCenter
                glyph: "\ue1b4" // zap
                size: 12
                color: root.model.mutedColor
            }
            Text {
                objectName: "scoreValue"
                anchors.verticalCenter: parent.verticalCenter
                text: root.model.scoreText
                font: Theme.styled(Theme.bodySmall, { weight: 600 })
                color: root.model.mutedColor
            }
        }
    }

    ScoreWhyDialog {
        id: dialog
        objectName: "scoreDialog"
    }
}
