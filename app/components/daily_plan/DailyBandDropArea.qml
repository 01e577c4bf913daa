import QtQuick
import Kirt

// A drop target of the band: reads the dragged text and lets the rows model decide whether the
// target takes it and what the drop does to the plan.
DropArea {
    id: root

    property DailyBandRowsModel model: null
    // "air", "task" or "break".
    property string kind
    property string targetId
    property var startMin: null
    property int notBeforeMin: 0

    function payloadOf(drag) {
        return drag.source && drag.source.payload !== undefined ? String(drag.source.payload)
                                                                : drag.getDataAsString("text/plain");
    }

    keys: ["text/plain"]
    onEntered: drag => {
        drag.accepted = root.model !== null && root.model.accepts(root.kind, root.targetId, root.payloadOf(drag));
    }
    onDropped: drop => {
        if (root.model !== null
                && root.model.drop(root.kind, root.targetId, root.startMin, root.notBeforeMin, root.payloadOf(drop)))
            drop.acceptProposedAction();
    }
}
