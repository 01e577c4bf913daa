import QtQuick
import Kirt

// The children of the zoom window's current parent by kind instead of by group: tasks and notes,
// links and goals, then files, one card each. Nothing here takes a drop.
Item {
    id: root

    property string parentId
    // The node the window's detail sidebar shows.
    property string selectedId

    readonly property ZoomTypeColumnsModel model: columns

    signal editRequested(string nodeId)
    signal zoomRequested(string nodeId)
    signal removeRequested(string nodeId)

    implicitWidth: 760
    implicitHeight: rows.implicitHeight

    ZoomTypeColumnsModel {
        id: columns
        objectName: "typeColumnsModel"
        parentId: root.parentId
    }

    Column {
        id: rows
        width: root.width
        spacing: 16

        Repeater {
            // Rows of two: tasks | notes, links | goals, files | nothing.
            model: [[0, 1], [2, 3], [4]]

            Row {
                id: pair
                required property var modelData
                width: rows.width
                spacing: 16

                Repeater {
                    model: pair.modelData

                    ZoomTypeColumn {
                        required property int modelData
                        readonly property var column: columns.columns[modelData] ?? ({})
                        objectName: "column_" + (column.key ?? "")
                        width: (rows.width - 16) / 2
                        title: column.title ?? ""
                        count: column.count ?? 0
                        nodeIds: column.nodeIds ?? []
                        dotColor: column.color ?? Theme.primaryAccent
                        parentId: root.parentId
                        selectedId: root.selectedId
                        onEditRequested: id => root.editRequested(id)
                        onZoomRequested: id => root.zoomRequested(id)
                        onRemoveRequested: id => root.removeRequested(id)
                    }
                }
            }
        }
    }
}
