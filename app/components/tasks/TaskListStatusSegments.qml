import QtQuick
import Kirt

// The task list's status filter: open, today, prioritized and done, each with the number of
// tasks it would show under the board's filters. With `expand` the segments share the width.
UiSegmentedTrack {
    id: root

    readonly property TaskListControlsModel model: controls

    TaskListControlsModel { id: controls }

    values: controls.statusValues
    labels: controls.statusLabels
    counts: controls.statusCounts
    value: controls.statusFilter
    changeAction: value => controls.chooseStatus(value)
}
