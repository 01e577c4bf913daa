import QtQuick
import Kirt

// The legend of a chart's lines: per line a short swatch in its colour and its label; the
// entries wrap, 12 apart and 4 between lines.
Flow {
    id: root

    // Entries of label and color, as the console's models give them.
    property var entries: []
    property int labelWeight: 600

    spacing: 4

    Repeater {
        model: root.entries

        Item {
            id: entry
            required property var modelData
            implicitWidth: entryRow.implicitWidth + 8
            implicitHeight: entryRow.implicitHeight

            Row {
                id: entryRow
                spacing: 5
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 12
                    height: 3
                    radius: 2
                    color: entry.modelData.color
                }
                Text {
                    text: entry.modelData.label
                    font: Theme.styled(Theme.bodySmall, { weight: root.labelWeight })
                    color: Theme.textMuted
                }
            }
        }
    }
}
