import QtQuick
import Kirt

// The board's facet switch: all items, tasks or goals, each segment in its facet's colour.
Rectangle {
    id: root

    property bool compact: false
    property var segments: []

    signal chosen(string value)

    implicitHeight: 32
    implicitWidth: row.implicitWidth + 4
    radius: 8
    color: Theme.alpha(Theme.textMuted, 0.08)

    Row {
        id: row
        x: 2
        y: 2
        height: parent.height - 4
        width: root.compact ? parent.width - 4 : implicitWidth

        Repeater {
            model: root.segments

            UiHoverSurface {
                id: segment
                required property var modelData
                objectName: "facet_" + segment.modelData.value
                width: root.compact ? row.width / root.segments.length : implicitWidth
                height: row.height
                radius: 6
                horizontalPadding: 10
                selected: segment.modelData.selected
                selectedColor: Theme.card
                tapAction: () => root.chosen(segment.modelData.value)

                Row {
                    spacing: 6
                    UiIcon {
                        visible: !root.compact
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: segment.modelData.icon
                        size: 14
                        color: segment.modelData.selected ? segment.modelData.color : Theme.textMuted
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: segment.modelData.label
                        font: Theme.styled(Theme.labelMedium, { weight: segment.modelData.selected ? 600 : 500 })
                        color: segment.modelData.selected ? segment.modelData.color : Theme.textMuted
                    }
                }
            }
        }
    }
}
