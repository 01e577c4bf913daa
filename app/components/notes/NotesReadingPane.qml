import QtQuick
import QtQuick.Controls.Basic
import Kirt

// One note for reading and editing in place: the title, the folder and task chips with the
// date of the last change, and the note editor. Edits save themselves (see its model).
Rectangle {
    id: root

    property string noteId
    property bool autofocusTitle: false
    readonly property NotesReadingPaneModel paneModel: pane

    signal deleteRequested()

    function focusBody() {
        const editor = editors.itemAt(0);
        if (editor)
            editor.focusBody();
    }

    color: Theme.card

    NotesReadingPaneModel {
        id: pane
        objectName: "paneModel"
        noteId: root.noteId
    }

    Item {
        id: content
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.topMargin: 20
        anchors.bottomMargin: 12
        width: pane.fullWidth ? root.width - 48 : Math.min(760, root.width - 48)

        Item {
            id: titleRow
            width: parent.width
            height: Math.max(title.implicitHeight, remove.implicitHeight)

            TextArea {
                id: title
                objectName: "paneTitle"
                anchors.left: parent.left
                anchors.right: remove.left
                anchors.rightMargin: 8
                padding: 0
                background: null
                wrapMode: TextEdit.Wrap
                text: pane.initialTitle
                placeholderText: Tr.t("notes_studio_new_note", Tr.isGerman)
                placeholderTextColor: Theme.textMuted
                font: Theme.styled(Theme.headlineSmall, { weight: 500 })
                color: Theme.textPrimary
                selectionColor: Theme.accentFill
                selectedTextColor: Theme.textPrimary
                onTextChanged: pane.titleEdited(title.text)
                // The title is one line, wrapped when long: Enter goes on to the body.
                Keys.onReturnPressed: event => root.focusBody()
                Keys.onEnterPressed: event => root.focusBody()
                Component.onCompleted: {
                    if (!root.autofocusTitle)
                        return;
                    title.selectAll();
                    Qt.callLater(() => title.forceActiveFocus());
                }
            }
            UiHoverIconButton {
                id: remove
                objectName: "paneDelete"
                anchors.right: parent.right
                anchors.top: parent.top
                icon: "\ue18e" // trash-2
                color: Theme.textMuted
                hoverColor: pane.dangerColor
                semanticLabel: Tr.t("note_delete_title", Tr.isGerman)
                tapAction: () => root.deleteRequested()
            }
        }

        Flow {
            id: meta
            anchors.top: titleRow.bottom
            anchors.topMargin: 8
            width: parent.width
            spacing: 8

            NotesPaneChip {
                id: folderChip
                objectName: "paneFolderChip"
                icon: "\ue0d7" // folder
                label: pane.folderLabel
                tapAction: () => pane.pickFolder(folderChip)
            }
            NotesPaneChip {
                id: taskChip
                objectName: "paneTaskChip"
                icon: "\ue102" // link
                label: pane.taskLabel
                muted: pane.taskMuted
                tapAction: () => pane.pickTask(taskChip)
            }
            Text {
                objectName: "paneChanged"
                height: 32
                verticalAlignment: Text.AlignVCenter
                text: pane.changedText
                font: Theme.labelSmall
                color: Theme.textMuted
            }
        }

        // Made anew on every take-over of an outside change, with the new body.
        Repeater {
            id: editors
            model: [pane.editorRevision]

            FormattedNoteEditor {
                objectName: "paneEditor"
                y: meta.y + meta.height + 12
                width: content.width
                height: content.height - y
                markdown: pane.body
                noteId: root.noteId
                placeholder: Tr.t("notes_studio_empty_note", Tr.isGerman)
                showWidthToggle: true
                onEdited: markdown => pane.bodyEdited(markdown)
            }
        }
    }
}
