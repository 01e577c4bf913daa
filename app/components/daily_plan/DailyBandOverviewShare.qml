import QtQuick
import Kirt

// One end of the share line under the share bar: the percent and its label.
Row {
    id: root

    property int percent
    property string label

    spacing: 4

    Text {
        objectName: "percent"
        text: root.percent + " %"
        font: Theme.styled(Theme.labelMedium, { weight: 600 })
        color: Theme.textPrimary
    }

    Text {
        objectName: "label"
        text: root.label
        font: Theme.styled(Theme.labelMedium, { weight: 400 })
        color: Theme.textMuted
    }
}
