import QtQuick
import Kirt

// The active goals with their progress against their time window, and the last goals reached.
InsightsCard {
    id: root

    property var figures: ({ active: [], reached: [] })

    signal openTask(string nodeId)

    title: Tr.t("insights_goals", Tr.isGerman)

    Text {
        objectName: "goalsNone"
        visible: root.figures.active.length === 0
        text: Tr.t("insights_goals_none", Tr.isGerman)
        font: Theme.labelMedium
        color: Theme.textMuted
    }
    Repeater {
        model: root.figures.active
        delegate: Rectangle {
            id: goal
            required property var modelData
            objectName: "goal_" + modelData.id
            width: root.width - 32
            height: goalColumn.implicitHeight + 16
            radius: 8
            color: goalHover.hovered ? Theme.hoverFill : "transparent"

            HoverHandler { id: goalHover; cursorShape: Qt.PointingHandCursor }
            TapHandler { onTapped: root.openTask(goal.modelData.id) }

            Column {
                id: goalColumn
                x: 4
                y: 8
                width: parent.width - 8
                spacing: 4

                Item {
                    width: parent.width
                    height: goalTitle.implicitHeight

                    Text {
                        id: goalTitle
                        anchors.left: parent.left
                        anchors.right: goalPercent.left
                        anchors.rightMargin: 8
                        elide: Text.ElideRight
                        text: goal.modelData.title
                        font: Theme.styled(Theme.labelMedium, { weight: 600 })
                        color: Theme.textPrimary
                    }
                    Text {
                        id: goalPercent
                        objectName: "goalPercent"
                        anchors.right: parent.right
                        text: goal.modelData.percent
                        font: Theme.styled(Theme.labelMedium, { weight: 600 })
                        color: goal.modelData.color
                    }
                }
                Item {
                    width: parent.width
                    height: 6

                    Rectangle {
                        anchors.fill: parent
                        radius: 2
                        color: Theme.alpha(Theme.textMuted, 0.18)
                    }
                    Rectangle {
                        width: parent.width * goal.modelData.ratio
                        height: parent.height
                        radius: 2
                        color: goal.modelData.color
                    }
                    Rectangle {
                        visible: goal.modelData.expected >= 0
                        x: Math.min(parent.width - 2, parent.width * goal.modelData.expected)
                        width: 2
                        height: parent.height
                        color: Theme.textPrimary
                    }
                }
                Text {
                    visible: goal.modelData.line !== ""
                    width: parent.width
                    elide: Text.ElideRight
                    text: goal.modelData.line
                    font: Theme.bodySmall
                    color: Theme.textMuted
                }
            }
        }
    }
    Item { width: 1; height: 8; visible: root.figures.reached.length > 0 }
    UiSectionHeader {
        visible: root.figures.reached.length > 0
        width: parent.width
        title: Tr.t("insights_goals_reached", Tr.isGerman)
    }
    Repeater {
        model: root.figures.reached
        delegate: InsightsTaskLine {
            required property var modelData
            objectName: "reached_" + modelData.id
            width: root.width - 32
            title: modelData.title
            value: modelData.value
            valueColor: modelData.valueColor
            onTapped: root.openTask(modelData.id)
        }
    }
}
