import QtQuick
import Kirt

// The quick capture shorthands as a table: codes as chips, what they do, and an example with the
// shorthand highlighted. From 520 px on it has three columns under headings; narrower, each
// entry puts its example below the codes and label.
Rectangle {
    id: root

    // Whether the last fixed row explains the note line (else the goal prefix).
    property bool note: false
    // Adds the rows of the text-message capture.
    property bool textMessages: false
    property bool compact: false

    implicitHeight: rowsColumn.implicitHeight + 2
    height: implicitHeight
    radius: Theme.radiusControl
    color: Theme.page
    border.width: 1
    border.color: Theme.divider

    CaptureSyntaxTableModel {
        id: table
        note: root.note
        textMessages: root.textMessages
        compact: root.compact
        width: root.width
    }

    Column {
        id: rowsColumn
        x: 1
        y: 1
        width: root.width - 2

        // Column headings, wide layout only.
        Item {
            objectName: "syntaxHeadings"
            visible: table.wide
            width: parent.width
            height: table.wide ? headingRow.implicitHeight + 2 * table.rowPadding : 0

            Row {
                id: headingRow
                x: 12
                y: table.rowPadding
                width: parent.width - 24
                Repeater {
                    model: table.headings
                    Text {
                        required property string modelData
                        required property int index
                        width: headingRow.width * (index === 1 ? 3 : 4) / 11
                        text: modelData
                        elide: Text.ElideRight
                        font: Theme.styled(Theme.labelSmall, { weight: 600 })
                        color: Theme.textMuted
                    }
                }
            }
        }

        Repeater {
            model: table.rows

            delegate: Item {
                id: entry

                required property var modelData
                required property int index

                objectName: "syntaxRow_" + entry.modelData.name
                width: rowsColumn.width
                height: (table.wide ? wideRow.height : narrowRow.height) + 2 * table.rowPadding

                Rectangle {
                    objectName: "syntaxLine"
                    visible: entry.modelData.lineAbove
                    width: parent.width
                    height: 1
                    color: Theme.divider
                }

                Component {
                    id: chips
                    Flow {
                        spacing: 4
                        Repeater {
                            model: entry.modelData.codes
                            Rectangle {
                                required property string modelData
                                objectName: "syntaxChip"
                                width: chipText.implicitWidth + 12
                                height: chipText.implicitHeight + 4
                                radius: 4
                                color: table.chipFill
                                Text {
                                    id: chipText
                                    x: 6
                                    y: 2
                                    text: parent.modelData
                                    textFormat: Text.PlainText
                                    font: Theme.styled(Theme.bodySmall, { weight: 600, letterSpacing: 0 })
                                    color: Theme.primaryAccent
                                }
                            }
                        }
                    }
                }

                // Wide: codes, label and example side by side in columns of 4 : 3 : 4.
                Row {
                    id: wideRow
                    visible: table.wide
                    x: 12
                    y: table.rowPadding
                    width: parent.width - 24
                    height: Math.max(wideCodes.height, wideLabel.height, wideExample.height)

                    Loader {
                        id: wideCodes
                        width: wideRow.width * 4 / 11
                        sourceComponent: chips
                        height: item ? item.implicitHeight : 0
                    }
                    Text {
                        id: wideLabel
                        width: wideRow.width * 3 / 11
                        rightPadding: 8
                        text: entry.modelData.label
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: Theme.styled(Theme.bodySmall, { weight: 600, letterSpacing: 0 })
                        color: Theme.textPrimary
                    }
                    Text {
                        id: wideExample
                        objectName: "syntaxExample"
                        width: wideRow.width * 4 / 11
                        text: entry.modelData.example
                        textFormat: Text.RichText
                        wrapMode: Text.Wrap
                        font: Theme.styled(Theme.bodySmall, { letterSpacing: 0 })
                        color: Theme.textMuted
                    }
                }

                // Narrow: codes and label on one line, the example below.
                Column {
                    id: narrowRow
                    visible: !table.wide
                    x: 12
                    y: table.rowPadding
                    width: parent.width - 24
                    spacing: 4

                    Row {
                        width: parent.width
                        spacing: 8
                        Loader {
                            id: narrowCodes
                            sourceComponent: chips
                            width: Math.round(narrowRow.width * 0.55)
                            height: item ? item.implicitHeight : 0
                        }
                        Text {
                            width: narrowRow.width - narrowCodes.width - 8
                            text: entry.modelData.label
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            font: Theme.styled(Theme.bodySmall, { weight: 600, letterSpacing: 0 })
                            color: Theme.textPrimary
                        }
                    }
                    Text {
                        width: parent.width
                        text: entry.modelData.example
                        textFormat: Text.RichText
                        wrapMode: Text.Wrap
                        font: Theme.styled(Theme.bodySmall, { letterSpacing: 0 })
                        color: Theme.textMuted
                    }
                }
            }
        }
    }
}
