import QtQuick
import QtQuick.Controls.Basic
import Kirt

// One group of the current parent's children: its grip, title, count and ungroup button, then
// its tiles between drop strips. A child of another group dropped on the card goes to its end;
// files dropped from the desktop become file items of the parent in this group.
Item {
    id: root

    property string groupId
    property string title
    property var itemIds: []
    property string countText
    // The label over the card while files hover over it.
    property string dropLabel
    // The node the zoom window is zoomed into.
    property string parentId
    property string selectedId
    // A goal's linked tasks: the groups show, nothing changes them here.
    property bool readOnly: false
    // The grip the board made for this card.
    property Item dragHandle: null
    property color cardColor: Theme.card
    property color borderColor: Theme.divider
    property color titleColor: Theme.textPrimary
    property color mutedColor: Theme.textMuted
    // Given the shown title.
    property var renameAction: null
    property var deleteAction: null

    readonly property bool hovering: nodeDrop.containsDrag

    signal editRequested(string nodeId)
    signal zoomRequested(string nodeId)
    signal removeRequested(string nodeId)

    implicitWidth: 360
    implicitHeight: body.implicitHeight + 32

    onDragHandleChanged: root.adoptHandle()
    onReadOnlyChanged: root.adoptHandle()
    Component.onCompleted: root.adoptHandle()

    function adoptHandle() {
        if (!root.dragHandle || root.readOnly)
            return;
        root.dragHandle.parent = handleSlot;
        root.dragHandle.x = 0;
        root.dragHandle.y = Qt.binding(() => (header.height - root.dragHandle.height) / 2);
        root.dragHandle.title = Qt.binding(() => root.title);
    }

    UiShadow {
        anchors.fill: frame
        visible: root.hovering
        radius: 12
        color: Theme.raisedShadow.color
        offsetX: Theme.raisedShadow.offsetX
        offsetY: Theme.raisedShadow.offsetY
        blur: Theme.raisedShadow.blur
    }

    Rectangle {
        id: frame
        objectName: "groupCardFrame"
        anchors.fill: parent
        radius: 12
        color: root.cardColor
        border.width: root.hovering ? 2 : 1
        border.color: root.hovering ? Theme.primaryAccent : root.borderColor

        Behavior on border.width {
            NumberAnimation { duration: 120 }
        }
        UiColorBehavior on border.color {}
    }

    DropArea {
        id: nodeDrop
        objectName: "groupCardDrop"
        anchors.fill: parent
        keys: ["zoomnode"]
        enabled: !root.readOnly
        onEntered: drag => {
            const nodeId = drag.source && drag.source.nodeId !== undefined ? drag.source.nodeId : "";
            drag.accepted = nodeId !== "" && ZoomGroupDrops.cardAccepts(root.groupId, nodeId);
        }
        onDropped: drop => {
            ZoomGroupDrops.dropOnCard(root.groupId, drop.source.nodeId);
            drop.accept();
        }
    }

    Column {
        id: body
        x: 16
        y: 16
        width: root.width - 32

        Item {
            id: header
            width: body.width
            height: Math.max(28, titleButton.implicitHeight)

            Item {
                id: handleSlot
                width: children.length > 0 ? 20 : 0
                height: header.height
            }
            UiIcon {
                id: groupGlyph
                x: handleSlot.width > 0 ? handleSlot.width + 6 : 0
                anchors.verticalCenter: parent.verticalCenter
                glyph: "\ue464" // group
                size: 16
                color: Theme.primaryAccent
            }
            AbstractButton {
                id: titleButton
                objectName: "groupTitleButton"
                x: groupGlyph.x + groupGlyph.width + 8
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, Math.min(implicitWidth, badge.x - 8 - x))
                enabled: !root.readOnly
                focusPolicy: Qt.TabFocus
                hoverEnabled: true
                padding: 2
                Accessible.name: root.title
                onClicked: if (root.renameAction) root.renameAction(root.title)
                Keys.onReturnPressed: titleButton.clicked()
                Keys.onEnterPressed: titleButton.clicked()

                contentItem: Row {
                    spacing: 6
                    Text {
                        id: titleText
                        objectName: "groupTitle"
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.max(0, Math.min(implicitWidth, titleButton.availableWidth - (pencil.visible ? pencil.width + 6 : 0)))
                        text: root.title
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font: Theme.titleSmall
                        color: root.titleColor
                    }
                    UiIcon {
                        id: pencil
                        anchors.verticalCenter: parent.verticalCenter
                        visible: !root.readOnly
                        glyph: "\ue1f9" // pencil
                        size: 12
                        color: root.mutedColor
                    }
                }
                background: Rectangle {
                    radius: 4
                    color: titleButton.visualFocus || titleButton.hovered ? Theme.hoverFill : Theme.alpha(Theme.hoverFill, 0)
                }
                HoverHandler { cursorShape: root.readOnly ? Qt.ArrowCursor : Qt.PointingHandCursor }
            }
            Rectangle {
                id: badge
                objectName: "groupCountBadge"
                anchors.right: deleteButton.visible ? deleteButton.left : parent.right
                anchors.rightMargin: deleteButton.visible ? 6 : 0
                anchors.verticalCenter: parent.verticalCenter
                width: countLabel.implicitWidth + 16
                height: countLabel.implicitHeight + 6
                radius: height / 2
                color: Theme.alpha(Theme.primary, Theme.isDarkMode ? 0.18 : 0.1)

                Text {
                    id: countLabel
                    objectName: "groupCount"
                    anchors.centerIn: parent
                    text: root.countText
                    font: Theme.styled(Theme.bodySmall, { weight: 600 })
                    color: Theme.primaryAccent
                }
            }
            UiSmallIconButton {
                id: deleteButton
                objectName: "ungroupButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: !root.readOnly
                padding: 6
                iconSize: 16
                glyph: "\ue467" // ungroup
                iconColor: root.mutedColor
                label: Tr.t("zoom_group_delete_group", Tr.isGerman)
                showTooltip: true
                tapAction: () => {
                    if (root.deleteAction)
                        root.deleteAction();
                }
            }
        }

        Item { width: 1; height: 12 }
        Rectangle {
            width: body.width
            height: 1
            color: root.borderColor
        }
        Item { width: 1; height: 8 }

        Text {
            objectName: "emptyGroupHint"
            visible: root.itemIds.length === 0
            width: body.width
            topPadding: 12
            bottomPadding: 12
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: Tr.t("zoom_group_empty_group_drag_subnodes", Tr.isGerman)
            font: Theme.styled(Theme.labelMedium, { italic: true })
            color: root.mutedColor
        }

        ZoomGroupItemList {
            objectName: "groupItems"
            width: body.width
            visible: root.itemIds.length > 0
            groupId: root.groupId
            itemIds: root.itemIds
            readOnly: root.readOnly
            parentId: root.parentId
            selectedId: root.selectedId
            borderColor: root.borderColor
            titleColor: root.titleColor
            mutedColor: root.mutedColor
            onEditRequested: id => root.editRequested(id)
            onZoomRequested: id => root.zoomRequested(id)
            onRemoveRequested: id => root.removeRequested(id)
        }
    }

    // Files dragged from the desktop onto the card join the parent in this group; a goal's
    // cards take none.
    NodeFileDropZone {
        id: fileZone
        objectName: "groupFileDropZone"
        anchors.fill: parent
        nodeId: root.parentId
        groupId: root.groupId
        acceptsFiles: !root.readOnly && root.parentId !== ""

        FileDropZoneOverlay {
            hovered: fileZone.hovered
            accent: fileZone.accent
            fill: fileZone.overlayFill
            label: root.dropLabel
            borderRadius: 12
        }
    }
}
