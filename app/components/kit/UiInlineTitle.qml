import QtQuick
import QtQuick.Controls.Basic
import Kirt

// A title shown as text that turns into a field when clicked: Enter or leaving the field
// commits the trimmed text when it is not empty and differs from the title, Escape puts the old
// title back. With `quickCapture` the field colours capture markers as they are typed, leaving
// the words the title already had plain.
Item {
    id: root

    property string title
    property var commitAction: null
    property string placeholder
    property real fontSize: 17
    property int fontWeight: 600
    property bool done: false
    property bool quickCapture: false
    readonly property bool editing: field.visible

    readonly property font displayFont: Theme.styled(Theme.titleLarge, { scale: root.fontSize / 18, weight: root.fontWeight, letterSpacing: 0 })

    function startEditing() {
        // The words the title already has stay plain; only added words read as shorthand.
        highlighter.configureForTitle(root.title);
        field.text = root.title;
        field.visible = true;
        field.forceActiveFocus();
        field.selectAll();
    }
    function finishEditing(commit) {
        if (!field.visible)
            return;
        // Hidden first, so the focus loss that follows does not finish a second time.
        field.visible = false;
        if (!commit)
            return;
        const committed = UiKitRules.inlineTitleCommit(field.text, root.title);
        if (committed !== undefined && root.commitAction)
            root.commitAction(committed);
    }

    implicitWidth: 240
    implicitHeight: field.visible ? field.implicitHeight : shown.implicitHeight

    Rectangle {
        objectName: "titleBackground"
        visible: !field.visible
        anchors.fill: shown
        radius: Theme.radiusControl
        color: Theme.alpha(Theme.textPrimary, titleHover.hovered ? 0.04 : 0)
        border.width: 1
        border.color: "transparent"
        UiColorBehavior on color {}
    }

    Text {
        id: shown
        objectName: "titleText"
        width: root.width
        visible: !field.visible
        padding: 8
        text: root.title.length > 0 ? root.title : root.placeholder
        wrapMode: Text.Wrap
        lineHeight: 1.3
        font: Theme.styled(root.displayFont, { strikeout: root.done && root.title.length > 0 })
        color: root.title.length > 0 && !root.done ? Theme.textPrimary : Theme.textMuted

        HoverHandler { id: titleHover; cursorShape: Qt.IBeamCursor }
        TapHandler { onTapped: root.startEditing() }
    }

    // A text area rather than a one-line field: the capture colouring works on its document, and
    // a long title wraps rather than scrolling out of sight. Enter still ends the edit.
    TextArea {
        id: field
        objectName: "titleField"
        width: root.width
        visible: false
        padding: 8
        wrapMode: TextEdit.Wrap
        placeholderText: root.placeholder
        font: root.displayFont
        color: Theme.textPrimary
        placeholderTextColor: Theme.textMuted
        selectionColor: Theme.alpha(Theme.primaryAccent, 0.35)
        selectedTextColor: Theme.textPrimary
        background: Rectangle {
            radius: Theme.radiusControl
            color: Theme.alpha(Theme.textPrimary, 0.04)
            border.width: field.activeFocus ? 1.4 : 1
            border.color: Theme.primaryAccent
        }
        Keys.onReturnPressed: root.finishEditing(true)
        Keys.onEnterPressed: root.finishEditing(true)
        Keys.onEscapePressed: {
            field.text = root.title;
            root.finishEditing(false);
        }
        onActiveFocusChanged: if (!activeFocus) root.finishEditing(true)
    }

    QuickCaptureTextController {
        id: highlighter
        document: field.textDocument
        active: root.quickCapture && field.visible
    }
}
