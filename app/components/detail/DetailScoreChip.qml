import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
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
        tapAction: () => dialog.open()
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

    UiDialogHost {
        id: dialog
        objectName: "scoreDialog"
        anchors.centerIn: parent
        padding: 0
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        T.Overlay.modal: Rectangle { color: Theme.dialogBarrier }

        // The card keeps its own size; the popup takes it from here.
        contentItem: Item {
            implicitWidth: card.width
            implicitHeight: card.height
            UiModalCard {
                id: card
                wantedWidth: 340 + 40
                Column {
                    width: parent ? parent.width : 0
                    padding: 20
                    spacing: 12
                    Text {
                        width: parent.width - 40
                        text: Tr.t("score_why_title", Tr.isGerman)
                        wrapMode: Text.Wrap
                        font: Theme.titleMedium
                        color: Theme.textPrimary
                    }
                    Text {
                        objectName: "scoreDialogTotal"
                        text: Tr.t("score_why_total", Tr.isGerman, { score: root.model.scoreText })
                        font: Theme.labelMedium
                        color: Theme.textPrimary
                    }
                    Text {
                        width: parent.width - 40
                        visible: root.model.leaderTitle.length > 0
                        text: Tr.t("score_why_from_subtask", Tr.isGerman, { title: root.model.leaderTitle })
                        wrapMode: Text.Wrap
                        font: Theme.labelMedium
                        color: Theme.textMuted
                    }
                    Text {
                        visible: root.model.paused
                        text: Tr.t("score_why_hold", Tr.isGerman)
                        font: Theme.labelMedium
                        color: Theme.textMuted
                    }
                    Item {
                        width: parent.width - 40
                        height: dismiss.implicitHeight
                        UiPillButton {
                            id: dismiss
                            objectName: "scoreDialogDismiss"
                            anchors.right: parent.right
                            label: Tr.t("hint_dismiss", Tr.isGerman)
                            tapAction: () => dialog.close()
                        }
                    }
                }
            }
        }
    }
}
