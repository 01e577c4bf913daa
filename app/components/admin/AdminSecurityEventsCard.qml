import QtQuick
import Kirt

// The refused requests of the last 24 hours, by source and kind, with a hint where to look
// when they rise.
AdminMetricCard {
    id: root

    // The card's values as the console computes them: title, value, warning, rows and hint.
    property var values: ({})

    objectName: "securityCard"
    icon: "\ue158" // shield
    title: root.values.title ?? ""
    value: root.values.value ?? ""
    accent: root.values.warning ? Theme.warning : Theme.success

    Repeater {
        model: root.values.rows ?? []
        Text {
            required property string modelData
            objectName: "securityRow"
            width: parent ? parent.width : 0
            text: modelData
            font: Theme.styled(Theme.labelMedium, { weight: 400 })
            color: Theme.textPrimary
            wrapMode: Text.Wrap
        }
    }
    Text {
        objectName: "securityHint"
        width: parent ? parent.width : 0
        text: root.values.hint ?? ""
        font: Theme.bodySmall
        color: Theme.textMuted
        wrapMode: Text.Wrap
    }
}
