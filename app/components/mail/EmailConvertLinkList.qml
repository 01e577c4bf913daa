import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The mail's web links to take along: a header with their number and the rows, in a scrolling
// area of at most 112 pixels. Nothing at all without entries.
Column {
    id: root

    // {key, label, detail, icon, enabled, selected} per row.
    property var rows: []
    property var toggleAction: null

    visible: root.rows.length > 0
    spacing: 4

    Text {
        objectName: "pickHeader"
        text: Tr.t("email_convert_links_header", Tr.isGerman, { count: root.rows.length })
        font: Theme.styled(Theme.labelMedium, { weight: 600 })
        color: Theme.textSecondary
    }
    Flickable {
        width: root.width
        height: Math.min(112, rowsColumn.implicitHeight)
        contentHeight: rowsColumn.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        Column {
            id: rowsColumn
            width: parent.width
            Repeater {
                model: root.rows
                EmailConvertPickRow {
                    required property var modelData
                    required property int index
                    objectName: "pickRow_" + index
                    width: rowsColumn.width
                    selected: modelData.selected
                    label: modelData.label
                    detail: modelData.detail
                    allowed: modelData.enabled
                    icon: modelData.icon
                    changedAction: (on) => { if (root.toggleAction) root.toggleAction(modelData.key, on) }
                }
            }
        }
    }
}
