import QtQuick
import Kirt

// A goal's burn-up over the days of its chart, with a read-out of the day under the mouse.
Item {
    id: root

    property ZoomGoalStatsModel stats: null

    implicitHeight: 190

    ZoomGoalBurnupPainter {
        objectName: "burnupPainter"
        anchors.fill: parent
        anchors.leftMargin: -overhang
        source: root.stats
        mutedColor: AppState.textMutedColor
        gridColor: Theme.divider
        cardColor: Theme.card
        onSurfaceColor: Theme.textPrimary
    }
}
