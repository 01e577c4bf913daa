import QtQuick
import Kirt

// One key figure of a goal: what it is, its value and a short explanation.
Rectangle {
    id: root

    property string label
    property string value
    property string subLabel
    property color valueColor: Theme.textPrimary

    color: Theme.alpha(Theme.card, 0.6)
    border.width: 1
    border.color: Theme.divider
    radius: Theme.radiusControl

    Column {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 2

        Text {
            width: parent.width
            text: root.label
            elide: Text.ElideRight
            font: Theme.styled(Theme.bodySmall, { weight: 600 })
            color: AppState.textMutedColor
        }
        Text {
            objectName: "tileValue"
            width: parent.width
            text: root.value
            elide: Text.ElideRight
            font: Theme.styled(Theme.displaySmall, { weight: 600 })
            color: root.valueColor
        }
        Text {
            objectName: "tileSubLabel"
            width: parent.width
            text: root.subLabel
            elide: Text.ElideRight
            font: Theme.styled(Theme.labelSmall, { weight: 400 })
            color: AppState.textMutedColor
        }
    }
}
