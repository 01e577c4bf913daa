import QtQuick
import Kirt

// The open tasks that were postponed most often.
InsightsCard {
    id: root

    property var figures: ({ tasks: [] })

    signal openTask(string nodeId)

    title: Tr.t("insights_postponed", Tr.isGerman)

    Text {
        objectName: "postponedNone"
        visible: root.figures.tasks.length === 0
        text: Tr.t("insights_postponed_none", Tr.isGerman)
        font: Theme.labelMedium
        color: Theme.textMuted
    }
    Repeater {
        model: root.figures.tasks
        delegate: InsightsTaskLine {
            required property var modelData
            objectName: "postponed_" + modelData.id
            width: root.width - 32
            title: modelData.title
            subtitle: modelData.subtitle
            value: modelData.value
            valueColor: modelData.valueColor
            onTapped: root.openTask(modelData.id)
        }
    }
}
