import QtQuick
import Kirt

// A small segmented switch of the console on the kit's track: one segment per label, chosen by
// index. With keyboard focus, Left and Right choose the neighbouring segment.
FocusScope {
    id: root

    property var labels: []
    property int selectedIndex: 0
    // Called with the chosen index, also for the segment already chosen.
    property var changeAction: null
    // One glyph per segment, drawn in the accent colour.
    property var icons: []

    function choose(index) {
        if (root.changeAction)
            root.changeAction(index);
    }

    implicitWidth: track.implicitWidth
    implicitHeight: track.implicitHeight
    width: implicitWidth
    activeFocusOnTab: true

    Keys.onLeftPressed: root.choose(Math.max(0, root.selectedIndex - 1))
    Keys.onRightPressed: root.choose(Math.min(root.labels.length - 1, root.selectedIndex + 1))

    UiSegmentedTrack {
        id: track
        objectName: "segmentTrack"
        values: root.labels.map((label, index) => String(index))
        labels: root.labels
        icons: root.icons
        iconColors: root.icons.map(() => Theme.primaryAccent)
        value: String(root.selectedIndex)
        changeAction: (value) => root.choose(parseInt(value, 10))
    }

    Rectangle {
        anchors.fill: track
        anchors.margins: -2
        radius: Theme.radiusControl + 2
        color: "transparent"
        border.width: 1.5
        border.color: root.activeFocus ? Theme.primaryAccent : Theme.alpha(Theme.primaryAccent, 0)
    }
}
