import QtQuick
import Kirt

// The soft outline around the board tiles that fit into today's free time, laid over the grid.
// It takes no input, so taps and drags reach the tiles under it.
Item {
    id: root

    property var cells: []
    property real columnWidth: 0
    property real rowHeight: 0
    property real gap: 0

    enabled: false

    TodayCapacityHullPainter {
        id: painter
        objectName: "hullPainter"
        cells: root.cells
        columnWidth: root.columnWidth
        rowHeight: root.rowHeight
        gap: root.gap
        color: AppState.successColor
        isDark: AppState.isDarkMode
        x: painter.bounds.x
        y: painter.bounds.y
        width: painter.bounds.width
        height: painter.bounds.height
    }
}
