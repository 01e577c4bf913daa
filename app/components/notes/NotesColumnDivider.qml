import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The 8 px handle between two columns: a drag reports its horizontal movement step by step and
// its end (also when cancelled), a double click resets. Its line turns to the note accent while
// the pointer is over it or it is dragged.
Rectangle {
    id: root

    property bool lineAtLeft: false
    property color accent: Theme.primaryAccent

    signal dragged(real dx)
    signal dragEnded()
    signal reset()

    readonly property bool active: area.containsMouse || area.dragging

    implicitWidth: 8

    Rectangle {
        objectName: "dividerLine"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        x: root.lineAtLeft ? 0 : root.width - width
        width: root.active ? 1.5 : 1
        color: root.active ? root.accent : Theme.divider
        UiColorBehavior on color {}
        Behavior on width { NumberAnimation { duration: Theme.hoverMs } }
    }

    MouseArea {
        id: area
        objectName: "dividerArea"

        property bool dragging: false
        property real lastX: 0

        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.SplitHCursor
        preventStealing: true

        function finish() {
            if (!area.dragging)
                return;
            area.dragging = false;
            root.dragEnded();
        }

        onPressed: mouse => area.lastX = area.mapToItem(null, mouse.x, 0).x
        onPositionChanged: mouse => {
            if (!area.pressed)
                return;
            const x = area.mapToItem(null, mouse.x, 0).x;
            area.dragging = true;
            root.dragged(x - area.lastX);
            area.lastX = x;
        }
        onReleased: area.finish()
        onCanceled: area.finish()
        onDoubleClicked: root.reset()

        ToolTip.visible: area.containsMouse && !area.dragging
        ToolTip.delay: Theme.tooltipDelayMs
        ToolTip.text: Tr.t("notes_column_resize", Tr.isGerman)
    }
}
