import QtQuick
import Kirt

// The note's document with the note look: the text field over the editor's document, the tints
// and bars of quotes and code behind it, links followed with Ctrl held and images opened by a tap.
Flickable {
    id: root

    // The editor's state: the document's controller.
    property FormattedNoteEditorModel controller: null
    property color textColor: Theme.textPrimary
    property color linkColor: Theme.primaryAccent
    property color quoteColor: Theme.primaryAccent
    property real horizontalPadding: 20
    property real verticalPadding: 16
    readonly property alias editor: edit

    contentWidth: width
    contentHeight: edit.implicitHeight
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    // The caret at the start or the end of the note, and the keys go to the note.
    function focusAt(atEnd) {
        edit.cursorPosition = atEnd ? edit.length : 0;
        edit.forceActiveFocus();
    }

    function ensureVisible(rect) {
        if (root.contentY >= rect.y)
            root.contentY = rect.y;
        else if (root.contentY + root.height <= rect.y + rect.height)
            root.contentY = rect.y + rect.height - root.height;
    }

    Repeater {
        objectName: "noteDecorations"
        model: root.controller ? root.controller.decorations : []
        Rectangle {
            required property var modelData
            x: edit.leftPadding
            y: edit.topPadding + modelData.y
            width: edit.width - edit.leftPadding - edit.rightPadding
            height: modelData.height
            radius: modelData.radius
            color: modelData.fill
            Rectangle {
                width: modelData.barWidth
                height: parent.height
                color: modelData.bar
            }
        }
    }

    // The body below the last line: a click there writes on at the note's end, as a click on the
    // empty page of a new note should.
    MouseArea {
        objectName: "noteBodyBelowText"
        y: edit.height
        width: root.width
        height: Math.max(0, root.height - edit.height)
        cursorShape: Qt.IBeamCursor
        onClicked: root.focusAt(true)
    }

    TextEdit {
        id: edit
        objectName: "noteDocument"
        width: root.width
        leftPadding: root.horizontalPadding
        rightPadding: root.horizontalPadding
        topPadding: root.verticalPadding
        bottomPadding: root.verticalPadding
        textFormat: TextEdit.RichText
        wrapMode: TextEdit.Wrap
        selectByMouse: true
        persistentSelection: true
        focus: true
        font: Theme.bodyLarge
        color: root.textColor
        selectionColor: Theme.alpha(root.linkColor, 0.3)
        selectedTextColor: root.textColor

        Component.onCompleted: {
            if (root.controller)
                root.controller.textDocument = edit.textDocument;
            edit.forceActiveFocus();
        }
        onSelectionStartChanged: if (root.controller) root.controller.setViewSelection(edit.selectionStart, edit.selectionEnd, edit.cursorPosition)
        onSelectionEndChanged: if (root.controller) root.controller.setViewSelection(edit.selectionStart, edit.selectionEnd, edit.cursorPosition)
        onCursorPositionChanged: if (root.controller) root.controller.setViewSelection(edit.selectionStart, edit.selectionEnd, edit.cursorPosition)
        onCursorRectangleChanged: root.ensureVisible(edit.cursorRectangle)
        onWidthChanged: {
            if (root.controller) {
                root.controller.setAvailableWidth(edit.width - edit.leftPadding - edit.rightPadding);
                root.controller.refreshDecorations();
            }
        }
        onImplicitHeightChanged: if (root.controller) root.controller.refreshDecorations()

        Keys.onPressed: event => {
            if (root.controller)
                event.accepted = root.controller.handleKey(event.key, event.modifiers, event.text);
        }

        TapHandler {
            id: tap
            objectName: "noteDocumentTap"
            onTapped: eventPoint => {
                if (root.controller)
                    root.controller.activate(edit.positionAt(eventPoint.position.x, eventPoint.position.y),
                                             (tap.point.modifiers & Qt.ControlModifier) !== 0);
            }
        }
    }

    Connections {
        target: root.controller
        function onSelectRequested(base, extent) {
            if (base === extent)
                edit.cursorPosition = extent;
            else
                edit.select(base, extent);
        }
        function onFocusRequested() { edit.forceActiveFocus(); }
    }
}
