import QtQuick
import Kirt

// Shown while nothing is laid out on the shown day: up to three open tasks that fit into the
// free time, each planned with one tap.
Rectangle {
    id: root

    property DailyBandRowsModel model: null

    implicitHeight: column.implicitHeight + 24
    color: Theme.card
    border.width: 1
    border.color: Theme.divider
    radius: Theme.radiusCard

    Column {
        id: column
        x: 12
        y: 12
        width: root.width - 24
        spacing: 6

        Text {
            objectName: "suggestTitle"
            width: parent.width
            text: root.model ? root.model.suggestTitle : ""
            wrapMode: Text.Wrap
            font: Theme.styled(Theme.labelMedium, { weight: 600 })
            color: Theme.textPrimary
        }

        Repeater {
            model: root.model ? root.model.suggestions : []

            UiHoverSurface {
                id: line
                required property var modelData
                objectName: "suggestion"
                width: column.width
                height: 32
                horizontalPadding: 8
                alignment: Qt.AlignLeft | Qt.AlignVCenter
                tapAction: () => root.model.planSuggestion(modelData.nodeId)

                Row {
                    width: line.availableWidth
                    height: 32
                    spacing: 8

                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 8
                        height: 8
                        radius: 4
                        color: line.modelData.color
                    }
                    Text {
                        objectName: "suggestionTitle"
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 8 - minutes.implicitWidth - add.width - 24
                        text: line.modelData.title
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font: Theme.styled(Theme.labelMedium, { weight: 400 })
                        color: Theme.textPrimary
                    }
                    Text {
                        id: minutes
                        anchors.verticalCenter: parent.verticalCenter
                        text: line.modelData.minutesText
                        font: Theme.bodySmall
                        color: Theme.textMuted
                    }
                    Rectangle {
                        id: add
                        anchors.verticalCenter: parent.verticalCenter
                        width: 22
                        height: 22
                        radius: 6
                        color: Theme.alpha(Theme.primary, Theme.isDarkMode ? 0.24 : 0.12)

                        Accessible.role: Accessible.Button
                        Accessible.name: root.model ? root.model.suggestAddLabel : ""

                        UiIcon {
                            anchors.centerIn: parent
                            glyph: "\ue13d" // plus
                            size: 12
                            color: Theme.isDarkMode ? Theme.primaryAccent : Theme.primary
                        }
                    }
                }
            }
        }
    }
}
