import QtQuick
import Kirt

// Hangs a task under another task, or makes it a task of its own, through the node picker.
// Only tasks show it; for any other kind it takes no space.
DetailToolbarButton {
    id: root

    property DetailParentCrumbModel model: DetailParentCrumbModel {}

    visible: root.model.canMoveParent
    width: visible ? implicitWidth : 0
    icon: "\ue0a4" // corner_left_up
    color: Theme.textMuted
    tooltip: Tr.t("detail_move_parent", Tr.isGerman)
    tapAction: () => DialogLauncher.showSearchableNodePicker(root, root.model.parentCandidateIds,
        Tr.t("detail_move_parent_title", Tr.isGerman), {
            allowNone: root.model.hasParent,
            noneLabel: Tr.t("detail_move_parent_none", Tr.isGerman),
            selectedId: root.model.parentId
        }, id => root.model.moveToParent(id))
}
