import QtQuick
import Kirt

// The three look-back windows side by side under a title: each window's name, its value in the
// strip's colour and an optional note after it.
Column {
    id: root

    property string title
    // One cell per window: label, value and note ("" for none).
    property var cells: []
    property color valueColor: Theme.textPrimary

    spacing: 6

    Text {
        width: root.width
        text: root.title
        font: Theme.styled(Theme.bodySmall, { weight: 600 })
        color: Theme.textMuted
        elide: Text.ElideRight
    }
    Row {
        id: cellRow
        width: root.width
        spacing: 8
        readonly property real cellWidth: (cellRow.width - 2 * cellRow.spacing) / 3

        Repeater {
            model: root.cells

            Column {
                id: cell
                required property var modelData
                required property int index
                objectName: "periodCell_" + cell.index
                width: cellRow.cellWidth
                spacing: 2

                Text {
                    width: cell.width
                    text: cell.modelData.label
                    font: Theme.styled(Theme.labelSmall, { weight: 400 })
                    color: Theme.textMuted
                    elide: Text.ElideRight
                }
                Row {
                    width: cell.width
                    spacing: 6
                    Text {
                        id: cellValue
                        objectName: "periodValue"
                        width: Math.min(implicitWidth, cell.width)
                        text: cell.modelData.value
                        font: Theme.titleSmall
                        color: root.valueColor
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Text {
                        objectName: "periodNote"
                        anchors.baseline: cellValue.baseline
                        visible: text.length > 0
                        width: Math.max(0, cell.width - cellValue.width - 6)
                        text: cell.modelData.note
                        font: Theme.styled(Theme.labelSmall, { weight: 400 })
                        color: Theme.textMuted
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
            }
        }
    }
}
