import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The nodes below the node shown (a goal's linked tasks): the header with the add button, and
// the rows, which a grip drags within and between their groups.
Item {
    id: root

    property string nodeId
    signal zoomRequested(string nodeId)

    readonly property DetailSubnodesModel model: subnodes
    // The drag in progress: the dragged row, the gap it would drop into, and how far it moved.
    property int dragFrom: -1
    property int dropGap: -1
    property real dragOffset: 0
    property real _dragStart: 0

    implicitHeight: column.implicitHeight

    DetailSubnodesModel {
        id: subnodes
        objectName: "subnodesModel"
        nodeId: root.nodeId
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
            return last ? last.y + last.height - 3 : 0;
        }
        const next = repeater.itemAt(gap);
        return next ? Math.max(0, next.y - 3) : 0;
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
        subnodes.dropRow(from, gap);
    }
    function openAddModal(kind) {
        addWindow.kind = kind;
        addWindow.active = false;
        addWindow.active = true;
    }

    Column {
        id: column
        width: root.width
        spacing: 6

        Item {
            width: parent.width
            height: addButton.height

            UiSectionHeader {
                objectName: "subnodesHeader"
                anchors.left: parent.left
                anchors.right: addButton.left
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                topPadding: 0
                bottomPadding: 0
                title: Tr.t("detail_subnodes_count", Tr.isGerman, { count: subnodes.count })
                titleColor: subnodes.mutedColor
            }

            UiCompactButton {
                id: addButton
                objectName: "addSubnodeButton"
                anchors.right: parent.right
                icon: "\ue13d" // plus
                label: Tr.t(subnodes.isGoal ? "detail_link_goal_task" : "detail_add_subnode", Tr.isGerman)
                pressAction: () => {
                    if (subnodes.isGoal)
                        DialogLauncher.showGoalTaskLinkDialog(root, root.nodeId);
                    else
                        root.openAddModal("");
                }
                menuValues: subnodes.isGoal ? [] : ["note", "link", "file"]
                menuLabels: [Tr.t("facet_note", Tr.isGerman), "Link",
                             Tr.t(subnodes.uploading ? "file_uploading" : "facet_file", Tr.isGerman)]
                menuIcons: [subnodes.facetGlyph("note"), subnodes.facetGlyph("link"), subnodes.facetGlyph("file")]
                menuAction: value => {
                    if (value === "file")
                        subnodes.attachFile();
                    else
                        root.openAddModal(value);
                }
            }
        }

        Text {
            objectName: "subnodesEmpty"
            visible: subnodes.count === 0
            text: Tr.t("detail_child_subnodes_attached_yet", Tr.isGerman)
            font: Theme.styled(Theme.labelMedium, { weight: 400, italic: true })
            color: Theme.alpha(subnodes.mutedColor, 0.8)
        }

        Item {
            id: rows
            objectName: "subnodeRows"
            visible: subnodes.count > 0
            width: parent.width
            height: rowColumn.implicitHeight

            Column {
                id: rowColumn
                width: parent.width

                Repeater {
                    id: repeater
                    model: subnodes.rows

                    Item {
                        id: slot
                        required property int index
                        required property var modelData
                        readonly property bool dragged: root.dragFrom === slot.index

                        objectName: slot.modelData.key
                        width: rowColumn.width
                        height: slot.modelData.header ? headerText.implicitHeight + (slot.modelData.first ? 0 : 4) + 4
                                                      : 46
                        z: slot.dragged ? 2 : 0

                        Text {
                            id: headerText
                            visible: slot.modelData.header
                            y: slot.modelData.first ? 0 : 4
                            width: parent.width
                            text: slot.modelData.header ? slot.modelData.title : ""
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font: Theme.styled(Theme.labelSmall, { weight: 600 })
                            color: subnodes.mutedColor
                        }

                        Loader {
                            active: !slot.modelData.header
                            width: parent.width
                            height: 40
                            sourceComponent: DetailSubnodeRow {
                                objectName: "row_" + slot.modelData.nodeId
                                row: slot.modelData
                                model: subnodes
                                reorder: subnodes.reorderEnabled
                                mutedColor: subnodes.mutedColor
                                opacity: slot.dragged ? 0.85 : 1
                                transform: Translate { y: slot.dragged ? root.dragOffset : 0 }
                                onTapped: {
                                    if (slot.modelData.note)
                                        NoteWindows.openNote(root, slot.modelData.nodeId);
                                    else
                                        subnodes.activate(slot.modelData.nodeId);
                                }
                                onZoomTapped: {
                                    ZoomOrigin.capture(root);
                                    root.zoomRequested(slot.modelData.nodeId);
                                }
                                onGripPressed: (grip, y) => root.beginDrag(slot.index, grip, y)
                                onGripMoved: (grip, y) => root.moveDrag(grip, y)
                                onGripReleased: root.endDrag()
                            }
                        }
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

    // The create window for a new subnode, made afresh for every opening.
    Loader {
        id: addWindow
        objectName: "addSubnodeWindow"
        property string kind
        active: false
        sourceComponent: CreateNodeModal {
            objectName: "addSubnodeModal"
            parentId: root.nodeId
            fixedFacet: addWindow.kind
            createAction: node => subnodes.addCreated(node)
            onClosed: Qt.callLater(() => { addWindow.active = false; })
        }
        onLoaded: addWindow.item.open()
    }
}
