import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The editing surface of a description: its Markdown as plain text, styled while it is typed,
// with Ctrl or Cmd and B, I, U or K for the format actions.
Item {
    id: root

    property RichDescriptionFieldModel field: null
    property string placeholder
    readonly property alias textArea: area
    readonly property bool scrollsInside: root.field !== null && root.field.scrollsInside

    function replaceText(text, selectionStart, selectionEnd) {
        area.text = text;
        area.select(selectionStart, selectionEnd);
    }
    function takeFocus(selectionStart, selectionEnd) {
        area.forceActiveFocus();
        area.select(selectionStart, selectionEnd);
    }
    function dropFocus() {
        area.focus = false;
    }
    function boundView() {
        if (root.field)
            root.field.boundEditorView(scroller.contentItem);
    }

    onFieldChanged: root.boundView()
    onScrollsInsideChanged: root.boundView()

    implicitWidth: 320
    implicitHeight: root.field ? root.field.editorHeightFor(area.implicitHeight) : area.implicitHeight

    Rectangle {
        objectName: "editorFrame"
        anchors.fill: parent
        radius: 12
        color: root.field ? root.field.fillColor : "transparent"
        border.width: area.activeFocus ? 1.2 : 1
        border.color: !root.field ? "transparent" : area.activeFocus ? root.field.accentColor : root.field.borderColor
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        // A box as tall as its text leaves cutting it off, and with it the choice of the lines
        // worth drawing, to the page around it.
        clip: root.scrollsInside
        Component.onCompleted: root.boundView()

        TextArea {
            id: area
            objectName: "descriptionTextArea"
            // The home page leaves Ctrl/Cmd with B, I, U and K to this field, which formats and
            // inserts links with them.
            readonly property bool ownsFormatKeys: true

            padding: 12
            background: null
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            verticalAlignment: TextEdit.AlignTop
            font: Theme.styled(Theme.bodyMedium, { weight: 400, letterSpacing: 0, scale: root.field ? root.field.fontScale : 1 })
            color: root.field ? root.field.textColor : Theme.textPrimary
            selectionColor: Theme.alpha(Theme.primaryAccent, 0.35)
            selectedTextColor: Theme.textPrimary
            selectByMouse: true

            onTextChanged: if (root.field) root.field.editorTextEdited(area.text)
            onSelectionStartChanged: if (root.field) root.field.editorSelectionChanged(area.selectionStart, area.selectionEnd)
            onSelectionEndChanged: if (root.field) root.field.editorSelectionChanged(area.selectionStart, area.selectionEnd)
            onCursorPositionChanged: if (root.field) root.field.editorSelectionChanged(area.selectionStart, area.selectionEnd)
            onActiveFocusChanged: if (root.field) root.field.editorFocused = area.activeFocus
            Keys.onPressed: event => event.accepted = root.field !== null && root.field.handleShortcut(event.key, event.modifiers, area)

            MarkdownLiveController {
                document: area.textDocument
                fontSize: root.field ? root.field.fontSize : 15
            }

            Text {
                objectName: "editorHint"
                visible: area.length === 0
                x: area.leftPadding
                y: area.topPadding
                width: area.width - area.leftPadding - area.rightPadding
                text: root.placeholder
                elide: Text.ElideRight
                color: Theme.alpha(root.field ? root.field.mutedColor : Theme.textMuted, 0.7)
                font: Theme.styled(Theme.bodyMedium, { weight: 400, letterSpacing: 0, scale: root.field ? root.field.hintScale : 1 })
            }
        }
    }
}
