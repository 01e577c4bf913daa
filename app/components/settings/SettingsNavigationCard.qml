import QtQuick
import QtQuick.Layouts
import Kirt

// The order, start and visibility of the home page's five sections. A row is dragged by its
// grip (or moved with the arrow keys on the grip); the card finds the gap it is dropped into,
// and the model makes the move of it.
SettingsCardFrame {
    id: root

    readonly property SettingsNavigationModel model: nav
    // The drag in progress: the dragged row, the gap it would drop into, and how far it moved.
    property int dragFrom: -1
    property int dropGap: -1
    property real dragOffset: 0
    property real _dragStart: 0

    icon: "\ue1c1" // layout_dashboard
    title: nav.texts.settings_nav_title ?? ""

    SettingsNavigationModel {
        id: nav
        objectName: "navigationModel"
    }

    // The gap (0 above the first row, the row count below the last) whose rows' middles lie
    // above the pointer.
    function gapAt(y) {
        let gap = 0;
        for (let i = 0; i < repeater.count; ++i) {
            const item = repeater.itemAt(i);
            if (item && item.y + item.height / 2 < y)
                gap = i + 1;
        }
        return gap;
    }
    function gapY(gap) {
        if (gap < 0 || repeater.count === 0)
            return 0;
        if (gap >= repeater.count) {
            const last = repeater.itemAt(repeater.count - 1);
            return last ? last.y + last.height - 1 : 0;
        }
        const next = repeater.itemAt(gap);
        return next ? Math.max(0, next.y - 1) : 0;
    }
    function beginDrag(index, grip, y) {
        root.dragFrom = index;
        root._dragStart = grip.mapToItem(rows, 0, y).y;
        root.dragOffset = 0;
        root.dropGap = index;
    }
    function moveDrag(grip, y) {
        if (root.dragFrom < 0)
            return;
        const at = grip.mapToItem(rows, 0, y).y;
        root.dragOffset = at - root._dragStart;
        root.dropGap = root.gapAt(at);
    }
    function endDrag() {
        if (root.dragFrom < 0)
            return;
        const from = root.dragFrom;
        const gap = root.dropGap;
        root.dragFrom = -1;
        root.dropGap = -1;
        root.dragOffset = 0;
        nav.dropRow(from, gap);
    }
    // One step up or down from the keyboard: the gap above the row before, or below the next.
    function moveByKey(index, step, id) {
        nav.dropRow(index, step < 0 ? index - 1 : index + 2);
        Qt.callLater(() => {
            for (let i = 0; i < repeater.count; ++i) {
                const item = repeater.itemAt(i);
                if (item && item.row.id === id)
                    item.focusGrip();
            }
        });
    }

    Text {
        objectName: "navDescription"
        Layout.fillWidth: true
        text: nav.texts.settings_nav_desc ?? ""
        wrapMode: Text.Wrap
        font: Theme.bodySmall
        color: Theme.textMuted
    }

    Item {
        Layout.fillWidth: true
        implicitHeight: heads.implicitHeight

        Row {
            id: heads
            anchors.right: parent.right

            Text {
                objectName: "headStart"
                width: 64
                horizontalAlignment: Text.AlignHCenter
                text: nav.texts.settings_nav_col_start ?? ""
                elide: Text.ElideRight
                font: Theme.styled(Theme.labelSmall, { weight: 600 })
                color: Theme.textMuted
            }
            Text {
                objectName: "headShown"
                width: 72
                horizontalAlignment: Text.AlignHCenter
                text: nav.texts.settings_nav_col_shown ?? ""
                elide: Text.ElideRight
                font: Theme.styled(Theme.labelSmall, { weight: 600 })
                color: Theme.textMuted
            }
        }
    }

    Item {
        id: rows
        objectName: "navRows"
        Layout.fillWidth: true
        implicitHeight: rowColumn.implicitHeight

        Column {
            id: rowColumn
            width: parent.width

            Repeater {
                id: repeater
                model: nav.rows

                SettingsNavigationRow {
                    id: line
                    required property int index
                    required property var modelData
                    readonly property bool dragged: root.dragFrom === line.index

                    objectName: "nav-" + line.modelData.id
                    width: rowColumn.width
                    row: line.modelData
                    moveLabel: nav.texts.settings_nav_move ?? ""
                    startLabel: nav.texts.settings_nav_col_start ?? ""
                    z: line.dragged ? 2 : 0
                    transform: Translate { y: line.dragged ? root.dragOffset : 0 }

                    Rectangle {
                        z: -1
                        anchors.fill: parent
                        visible: line.dragged
                        radius: Theme.radiusControl
                        color: Theme.card
                        border.width: 1
                        border.color: Theme.divider
                    }

                    onGripPressed: (grip, y) => root.beginDrag(line.index, grip, y)
                    onGripMoved: (grip, y) => root.moveDrag(grip, y)
                    onGripReleased: root.endDrag()
                    onMoveByKey: step => root.moveByKey(line.index, step, line.modelData.id)
                    onStartPicked: nav.pickStart(line.modelData.id)
                    onShownToggled: value => nav.setShown(line.modelData.id, value)
                }
            }
        }

        // Where the dragged row would land.
        Rectangle {
            objectName: "dropMarker"
            visible: root.dragFrom >= 0
            y: root.dragFrom >= 0 ? root.gapY(root.dropGap) : 0
            width: parent.width
            height: 2
            radius: 1
            color: Theme.primaryAccent
        }
    }
}
