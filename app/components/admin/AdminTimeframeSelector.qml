import QtQuick
import Kirt

// The console's choice of a time range: 30 days, 90 days or all time, on the kit's segmented
// track. With keyboard focus, Left and Right choose the neighbouring range.
FocusScope {
    id: root

    property string value: "30d"
    // Called with the chosen key, also for the range already chosen.
    property var changeAction: null
    property var options: ["30d", "90d", "all"]

    function choose(key) {
        if (root.changeAction)
            root.changeAction(key);
    }
    function step(by) {
        const at = root.options.indexOf(root.value);
        root.choose(root.options[Math.max(0, Math.min(root.options.length - 1, at + by))]);
    }

    implicitWidth: track.implicitWidth
    implicitHeight: track.implicitHeight
    width: implicitWidth
    activeFocusOnTab: true

    Keys.onLeftPressed: root.step(-1)
    Keys.onRightPressed: root.step(1)

    UiSegmentedTrack {
        id: track
        objectName: "rangeTrack"
        values: root.options
        labels: root.options.map((key) => Tr.t("admin_range_" + key, Tr.isGerman))
        // The whole history has its own glyph; the two windows share the calendar's.
        icons: root.options.map((key) => ({ all: "\ue1e7" })[key] ?? "\ue2bd")
        iconColors: root.options.map(() => Theme.primaryAccent)
        value: root.value
        changeAction: (key) => root.choose(key)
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
