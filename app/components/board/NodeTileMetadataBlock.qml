import QtQuick
import QtQuick.Controls.Basic
import Kirt

// Effort, recurrence, work-on date, deadline, linked goal and comment count as small items that
// wrap over as many lines as needed.
Flow {
    id: root

    property var items: []
    property real lineSpacing: 4

    spacing: 0

    Repeater {
        model: root.items
        Item {
            id: cell
            required property var modelData
            objectName: "meta-" + cell.modelData.kind
            // The gap after an item and below its line is part of the item, as a flow has one
            // spacing for both directions.
            width: content.width + 10
            height: content.height + root.lineSpacing

            Row {
                id: content
                spacing: 2
                UiDeferArrows {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: cell.modelData.arrows === true
                    count: cell.modelData.deferrals
                    baseColor: AppState.textMutedColor
                    size: 12.5
                }
                UiGoalLinkBadge {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: cell.modelData.kind === "goal"
                    title: visible ? cell.modelData.text : ""
                    maxWidth: cell.modelData.maxWidth
                    plain: true
                    color: cell.modelData.color
                }
                UiIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: cell.modelData.icon !== "" && cell.modelData.kind !== "goal"
                    glyph: cell.modelData.icon
                    size: 12
                    color: cell.modelData.color
                }
                Text {
                    objectName: "metaText"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: text !== "" && cell.modelData.kind !== "goal"
                    text: cell.modelData.text
                    width: cell.modelData.maxWidth > 0 ? Math.min(implicitWidth, cell.modelData.maxWidth) : implicitWidth
                    elide: Text.ElideRight
                    font: Theme.styled(Theme.bodySmall, { weight: cell.modelData.semiBold ? Font.DemiBold : Font.Medium })
                    color: cell.modelData.color
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: text !== ""
                    text: cell.modelData.secondText
                    font: Theme.bodySmall
                    color: Theme.alpha(cell.modelData.color, 0.7)
                }
            }

            MouseArea {
                id: hover
                anchors.fill: content
                enabled: cell.modelData.tooltip !== ""
                hoverEnabled: true
                acceptedButtons: Qt.NoButton
                ToolTip.visible: hover.containsMouse
                ToolTip.text: cell.modelData.tooltip
                ToolTip.delay: Theme.tooltipDelayMs
            }
        }
    }
}
