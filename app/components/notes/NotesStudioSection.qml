import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The notes section of the home page: folders, the note list and the reading pane side by
// side, or below 720 px one column at a time under a bar of folder chips. Everything it shows
// comes from its model; the columns' widths follow the dividers.
Item {
    id: root

    // Raised by the home page for each new note asked for while the section shows.
    property int newNoteRequest: 0
    property string searchQuery
    readonly property NotesStudioModel studioModel: studio

    signal openTask(string nodeId)

    NotesStudioModel {
        id: studio
        objectName: "notesStudioModel"
        searchQuery: root.searchQuery
        newNoteRequest: root.newNoteRequest
        sectionWidth: root.width
        windowWidth: root.Window.window ? root.Window.width : root.width
        onOpenTaskRequested: nodeId => root.openTask(nodeId)
    }

    // The pane is made anew only when another note opens.
    readonly property string paneNoteId: studio.paneNoteId
    onPaneNoteIdChanged: {
        paneHolder.active = false;
        paneHolder.noteId = root.paneNoteId;
        paneHolder.active = root.paneNoteId.length > 0;
    }

    readonly property real leftWidth: studio.foldersShown ? studio.folderWidth + 8 : 40
    readonly property bool paneShown: root.paneNoteId.length > 0

    // --- The folder column, or its collapsed strip (wide layout only)

    Rectangle {
        id: strip
        objectName: "foldersStrip"
        visible: !studio.compact && !studio.foldersShown
        width: 40
        height: parent.height
        color: Theme.page

        Rectangle {
            anchors.right: parent.right
            width: 1
            height: parent.height
            color: Theme.divider
        }
        UiHoverIconButton {
            objectName: "foldersShow"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 8
            icon: "\ue21d" // panel-left-open
            semanticLabel: Tr.t("notes_folders_show", Tr.isGerman)
            tapAction: () => studio.setFoldersCollapsed(false)
        }
    }

    Rectangle {
        id: folderColumn
        objectName: "folderColumn"
        visible: !studio.compact && studio.foldersShown
        width: studio.folderWidth
        height: parent.height
        color: Theme.page

        Item {
            id: folderHeader
            x: 12
            width: parent.width - 20
            height: 44

            Text {
                anchors.left: parent.left
                anchors.right: headerButtons.left
                anchors.verticalCenter: parent.verticalCenter
                text: Tr.t("notes_studio_folders_categories", Tr.isGerman)
                elide: Text.ElideRight
                font: Theme.styled(Theme.labelMedium, { weight: 600 })
                color: Theme.textMuted
            }
            Row {
                id: headerButtons
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter

                UiHoverIconButton {
                    id: newFolder
                    objectName: "newFolder"
                    icon: "\ue0d9" // folder-plus
                    color: studio.noteColor
                    semanticLabel: Tr.t("notes_studio_new_folder", Tr.isGerman)
                    tapAction: () => studio.showCreateFolderDialog()
                    ToolTip.visible: newFolder.hovered
                    ToolTip.delay: Theme.tooltipDelayMs
                    ToolTip.text: Tr.t("notes_studio_new_folder", Tr.isGerman)
                }
                UiHoverIconButton {
                    objectName: "foldersHide"
                    icon: "\ue21c" // panel-left-close
                    semanticLabel: Tr.t("notes_folders_hide", Tr.isGerman)
                    tapAction: () => studio.setFoldersCollapsed(true)
                }
            }
        }

        NotesFolderItem {
            id: allRow
            objectName: "folder_all"
            anchors.top: folderHeader.bottom
            x: 8
            width: parent.width - 16
            folderId: "all"
            label: Tr.t("notes_studio_all_notes", Tr.isGerman)
            count: studio.totalCount
            icon: "\ue100" // library
            selected: studio.selectedFolder === "all"
            notes: studio
            onTapped: studio.selectFolder("all")
        }
        Rectangle {
            id: folderRule
            anchors.top: allRow.bottom
            anchors.topMargin: 6
            x: 12
            width: parent.width - 24
            height: 1
            color: Theme.divider
        }
        Flickable {
            anchors.top: folderRule.bottom
            anchors.topMargin: 6
            anchors.bottom: parent.bottom
            width: parent.width
            contentHeight: folderRows.implicitHeight + 8
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: folderRows
                x: 8
                width: parent.width - 16
                spacing: 2

                Repeater {
                    model: studio.folderRows
                    NotesFolderItem {
                        required property var modelData
                        objectName: "folder_" + modelData.name
                        width: folderRows.width
                        folderId: modelData.name
                        label: modelData.name
                        count: modelData.count
                        icon: "\ue0d7" // folder
                        selected: modelData.selected
                        canRename: true
                        canDelete: modelData.canDelete
                        notes: studio
                        onTapped: studio.selectFolder(modelData.name)
                        onRenameRequested: studio.showRenameFolderDialog(modelData.name)
                        onDeleteRequested: studio.showDeleteFolderDialog(modelData.name)
                    }
                }
            }
        }
    }

    NotesColumnDivider {
        objectName: "folderDivider"
        visible: folderColumn.visible
        x: folderColumn.width
        width: 8
        height: parent.height
        color: Theme.page
        accent: studio.noteColor
        onDragged: dx => studio.dragFolderDivider(dx)
        onDragEnded: studio.endDividerDrag()
        onReset: studio.resetFolderWidth()
    }

    // --- The compact layout's chip bar and back row

    NotesFolderChipBar {
        id: chipBar
        objectName: "chipBar"
        visible: studio.compact && !root.paneShown
        width: parent.width
        folders: studio.folderRows
        totalCount: studio.totalCount
        selectedFolder: studio.selectedFolder
        onSelect: folder => studio.selectFolder(folder)
    }
    UiHoverSurface {
        id: backRow
        objectName: "backRow"
        visible: studio.compact && root.paneShown
        x: 8
        y: 4
        height: 36
        alignment: Qt.AlignLeft | Qt.AlignVCenter
        tapAction: () => studio.closeNote()

        Row {
            spacing: 6
            UiIcon {
                anchors.verticalCenter: parent.verticalCenter
                glyph: "\ue048" // arrow-left
                size: 16
                color: Theme.textPrimary
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: Tr.t("help_docs_back", Tr.isGerman)
                font: Theme.styled(Theme.labelLarge, { weight: 600 })
                color: Theme.textPrimary
            }
        }
    }

    // --- The note list

    Item {
        id: list
        objectName: "noteList"
        visible: !studio.compact || !root.paneShown
        x: studio.compact ? 0 : root.leftWidth
        y: studio.compact ? chipBar.height : 0
        width: studio.compact ? root.width : studio.listWidth
        height: root.height - y

        Rectangle {
            anchors.right: parent.right
            width: 1
            height: parent.height
            color: Theme.divider
        }

        ListView {
            id: cards
            objectName: "noteCards"
            anchors.fill: parent
            anchors.rightMargin: 1
            visible: studio.hasVisibleNotes
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            reuseItems: true
            model: studio.cards

            delegate: NotesDraggableNoteCard {
                id: card
                objectName: "card_" + card.noteId
                width: cards.width
                noteId: model.noteId
                title: model.title
                preview: model.preview
                meta: model.meta
                taskId: model.taskId
                taskTitle: model.taskTitle
                selected: model.selected
                dragLayer: root
                onTapped: studio.selectNote(card.noteId)
                onOpenTask: taskId => studio.openTask(taskId)
            }
        }

        Column {
            objectName: "emptyList"
            visible: !studio.hasVisibleNotes
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 12

            Text {
                objectName: "emptyHeading"
                width: parent.width
                text: studio.emptyHeading
                elide: Text.ElideRight
                font: Theme.styled(Theme.titleSmall, { weight: 600 })
                color: Theme.textPrimary
            }
            Row {
                objectName: "emptyLoading"
                visible: studio.loading
                spacing: 8
                AuthSpinner {
                    anchors.verticalCenter: parent.verticalCenter
                    size: 16
                    color: studio.noteColor
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: Tr.t("notes_studio_loading_notes", Tr.isGerman)
                    font: Theme.bodySmall
                    color: Theme.textMuted
                }
            }
            Column {
                objectName: "emptyNotice"
                visible: !studio.loading
                width: parent.width
                spacing: 8
                topPadding: 24

                UiIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    glyph: "\ue595" // notebook
                    size: 40
                    color: Theme.alpha(Theme.textMuted, 0.6)
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: Tr.t("notes_studio_notes_folder", Tr.isGerman)
                    wrapMode: Text.Wrap
                    font: Theme.styled(Theme.bodyMedium, { weight: 600 })
                    color: Theme.textPrimary
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: Tr.t("notes_studio_create_new_note_or", Tr.isGerman)
                    wrapMode: Text.Wrap
                    font: Theme.bodySmall
                    color: Theme.textMuted
                }
                Item { width: 1; height: 4 }
                UiFilledButton {
                    objectName: "createNote"
                    anchors.horizontalCenter: parent.horizontalCenter
                    label: Tr.t("notes_studio_create_note", Tr.isGerman)
                    leadingIcon: "\ue13d" // plus
                    fillColor: studio.noteColor
                    tapAction: () => studio.createNewNote()
                }
            }
        }
    }

    // --- The reading pane

    Item {
        id: paneArea
        objectName: "paneArea"
        visible: !studio.compact || root.paneShown
        x: studio.compact ? 0 : list.x + list.width
        y: studio.compact ? backRow.y + backRow.height + 4 : 0
        width: root.width - x
        height: root.height - y

        Rectangle {
            objectName: "panePlaceholder"
            anchors.fill: parent
            visible: !root.paneShown
            color: Theme.card

            Text {
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 48)
                horizontalAlignment: Text.AlignHCenter
                text: Tr.t("notes_reading_pick", Tr.isGerman)
                wrapMode: Text.Wrap
                font: Theme.bodyMedium
                color: Theme.textMuted
            }
        }

        Loader {
            id: paneHolder

            property string noteId

            anchors.fill: parent
            active: false
            sourceComponent: NotesReadingPane {
                objectName: "readingPane"
                noteId: paneHolder.noteId
                autofocusTitle: studio.paneAutofocus
                onDeleteRequested: studio.confirmDeleteNote()
            }
        }

        NotesColumnDivider {
            objectName: "listDivider"
            visible: !studio.compact
            width: 8
            height: parent.height
            color: Theme.alpha(Theme.page, 0)
            lineAtLeft: true
            accent: studio.noteColor
            onDragged: dx => studio.dragListDivider(dx)
            onDragEnded: studio.endDividerDrag()
            onReset: studio.resetListWidth()
        }
    }

    // --- Dialogs

    Loader {
        objectName: "folderNameDialog"
        active: studio.dialog === "createFolder" || studio.dialog === "renameFolder"
        sourceComponent: NotesFolderNameDialog { notes: studio }
    }
    Loader {
        objectName: "confirmDialog"
        active: studio.dialog === "deleteFolder" || studio.dialog === "deleteNote"
        sourceComponent: NotesConfirmDialog { notes: studio }
    }
}
