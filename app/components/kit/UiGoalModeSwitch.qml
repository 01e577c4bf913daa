import QtQuick
import Kirt

// The goal mode choice: subtasks, manual or metric, as a segmented track.
UiSegmentedTrack {
    id: root

    property string mode: "subtasks"

    values: ["subtasks", "manual", "metric"]
    labels: [Tr.t("goal_mode_subtasks", Tr.isGerman), Tr.t("goal_mode_manual", Tr.isGerman), Tr.t("goal_mode_metric", Tr.isGerman)]
    icons: ["\ue408", "\ue1f9", "\ue14b"] // list_tree, pencil, ruler
    iconColors: [Theme.primaryAccent, Theme.primaryAccent, Theme.primaryAccent]
    value: root.mode
}
