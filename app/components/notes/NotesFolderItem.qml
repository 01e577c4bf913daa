import QtQuick
import Kirt

// One row of the folder column. It takes a dragged note card unless it is "all" or already the
// note's folder; only such a row lights up while a card is over it. Rename and delete show
// only under the pointer.
DropArea {
    id: root

    property string folderId
    property string label
    property int count: 0
    property string icon
    property color textColor: Theme.textPrimary
    property color mutedColor: Theme.textMuted
    property bool selected: false
    property bool canRename: false
    property bool canDelete: false
    // Decides and performs the move of a dropped note.
    property NotesStudioModel notes: null

    signal tapped()
    signal renameRequested()
    signal deleteRequested()

    property bool accepting: false
    readonly property bool dropTarget: root.containsDrag && root.accepting
    readonly property bool highlighted: root.selected || root.dropTarget
    readonly property bool hovering: hover.hovered

    implicitHeight: 36
    keys: ["kirt-note"]

    onEntered: drag => {
        root.accepting = root.notes !== null && root.notes.acceptsDrop(root.folderId, drag.source.noteId);
        drag.accepted = root.accepting;
    }
    onExited: root.accepting = false
    onDropped: drop => {
        if (root.accepting) {
            root.notes.dropNote(root.folderId, drop.source.noteId);
            drop.accept();
        }
        root.accepting = false;
    }

    HoverHandler { id: hover }

    UiHoverSurface {
        id: surface
        objectName: "folderSurface"
        anchors.fill: parent
        radius: 8
        selected: root.highlighted
        selectedColor: root.dropTarget ? Theme.accentFill : Theme.selectedFill
        tapAction: () => root.tapped()

        Item {
            width: surface.availableWidth
            height: 36

            UiIcon {
                id: icon
                anchors.verticalCenter: parent.verticalCenter
                glyph: root.icon
                size: 16
                color: root.highlighted ? Theme.primaryAccent : root.mutedColor
            }
            Text {
                objectName: "folderLabel"
                anchors.left: icon.right
                anchors.leftMargin: 8
                anchors.right: actions.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: root.label
                elide: Text.ElideRight
                maximumLineCount: 1
                font: Theme.styled(Theme.bodyMedium, { weight: root.highlighted ? 600 : 500 })
                color: root.textColor
            }
            Row {
                id: actions
                anchors.right: badge.left
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter

                UiHoverIconButton {
                    objectName: "folderRename"
                    visible: root.hovering && root.canRename
                    icon: "\ue1f9" // pencil
                    size: 12
                    padding: 5
                    color: root.mutedColor
                    hoverColor: root.textColor
                    semanticLabel: Tr.t("notes_studio_rename", Tr.isGerman)
                    tapAction: () => root.renameRequested()
                }
                UiHoverIconButton {
                    objectName: "folderDelete"
                    visible: root.hovering && root.canDelete
                    icon: "\ue18e" // trash-2
                    size: 12
                    padding: 5
                    color: root.mutedColor
                    hoverColor: Theme.danger
                    semanticLabel: Tr.t("detail_comments_delete", Tr.isGerman)
                    tapAction: () => root.deleteRequested()
                }
            }
            Rectangle {
                id: badge
                objectName: "folderCount"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                height: 20
                width: Math.max(24, countText.implicitWidth + 12)
                radius: 10
                color: root.highlighted ? Theme.card : Theme.selectedFill

                Text {
                    id: countText
                    anchors.centerIn: parent
                    text: root.count
                    font: Theme.styled(Theme.labelSmall, { weight: 600 })
                    color: root.highlighted ? root.textColor : root.mutedColor
                }
            }
        }
    }
}
