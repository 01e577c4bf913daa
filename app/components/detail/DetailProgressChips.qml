import QtQuick
import Kirt

// Where started work stands: a warning when it has lain still for a week, the in-progress
// toggle and the partly-done entry.
Flow {
    id: root

    // The panel hands down its own model; alone, the view shows an empty one.
    property DetailSidebarModel model: DetailSidebarModel {}

    spacing: 4

    UiQuickChip {
        objectName: "staleChip"
        visible: root.model.staleText.length > 0
        icon: "\ue304" // calendar_clock
        label: root.model.staleText
        active: true
        tint: Theme.warningText
        // The whole text counts here (the days, the worked minutes): it wraps with the row
        // rather than being cut.
        maxWidth: Math.max(120, root.width)
        wrapLabel: true
    }
    UiQuickChip {
        objectName: "inProgressChip"
        icon: "\ue345" // circle_dot
        label: root.model.inProgressText
        active: root.model.inProgress
        semanticLabel: root.model.inProgressLabel
        tapAction: () => root.model.toggleStarted()
        maxWidth: Math.max(120, root.width)
        wrapLabel: true
    }
    UiQuickChip {
        objectName: "partlyDoneChip"
        icon: "\ue06b" // chart_pie
        label: Tr.t("progress_partly_done", Tr.isGerman)
        tapAction: () => root.model.logPartlyDone()
    }
}
