import QtQuick
import Kirt

// The rich-text editor of a note: the toolbar, the writing surface with its placeholder, and
// the status line, all of it a drop zone for images while the note has an id. It hands the
// whole Markdown to `edited` after every change of content.
NoteImageDropZone {
    id: root

    property string markdown
    property string placeholder
    property string noteId
    property bool showWidthToggle: false
    readonly property FormattedNoteEditorModel model: editorModel

    signal edited(string markdown)

    // The keys go to the note's body, the caret at its start (as Enter in the title asks).
    function focusBody() { documentView.focusAt(false); }

    editor: editorModel
    acceptsFiles: editorModel.imageButtonShown

    FormattedNoteEditorModel {
        id: editorModel
        objectName: "noteEditorModel"
        markdown: root.markdown
        noteId: root.noteId
        showWidthToggle: root.showWidthToggle
        onEdited: markdown => root.edited(markdown)
        onLinkDialogRequested: editorModel.showLinkDialog(root)
    }

    NoteEditorToolbar {
        id: toolbar
        objectName: "noteToolbar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        surface: editorModel.surfaceFill
        noteColor: editorModel.noteColor
        boldAction: () => editorModel.toggle("bold")
        italicAction: () => editorModel.toggle("italic")
        strikethroughAction: () => editorModel.toggle("strike")
        inlineCodeAction: () => editorModel.toggle("code")
        headingAction: level => editorModel.setHeading(level)
        quoteAction: () => editorModel.toggle("quote")
        bulletListAction: () => editorModel.toggle("bullets")
        numberedListAction: () => editorModel.toggle("numbered")
        checklistAction: () => editorModel.toggle("checklist")
        linkAction: () => editorModel.showLinkDialog(root)
        imageAction: editorModel.imageButtonShown ? () => editorModel.uploadImage() : null
        imageUploading: editorModel.uploading
        toggleWidthAction: editorModel.widthToggleShown ? () => editorModel.toggleFullWidth() : null
        fullWidth: editorModel.fullWidth
        widthTooltip: Tr.t(editorModel.widthTooltipKey, Tr.isGerman)
        widthIcon: editorModel.widthIcon
        widthIconColor: editorModel.widthIconColor
    }

    Rectangle {
        id: surface
        objectName: "noteSurface"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: toolbar.bottom
        anchors.topMargin: 8
        anchors.bottom: status.top
        anchors.bottomMargin: 8
        radius: 12
        color: editorModel.surfaceFill

        Text {
            objectName: "notePlaceholder"
            x: 20
            y: 16
            width: parent.width - 40
            visible: editorModel.blank
            text: root.placeholder
            color: Theme.textMuted
            font: Theme.bodyLarge
            lineHeight: 1.55
            wrapMode: Text.Wrap
        }

        NoteDocumentView {
            id: documentView
            objectName: "noteDocumentView"
            anchors.fill: parent
            controller: editorModel
            textColor: Theme.textPrimary
            linkColor: editorModel.accentColor
            quoteColor: editorModel.noteColor
        }
    }

    NoteStatusLine {
        id: status
        objectName: "noteStatusLine"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        markdown: editorModel.lastMarkdown
        color: Theme.textMuted
    }

    FileDropZoneOverlay {
        hovered: root.hovered
        accent: editorModel.accentColor
        fill: Theme.alpha(editorModel.accentColor, 0.12)
        label: Tr.t("file_drop_insert_image", Tr.isGerman)
        borderRadius: 12
    }
}
