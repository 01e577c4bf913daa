import QtQuick
import Kirt

// The foot of the note editor: the word count on the left and, right-aligned in the rest, the
// hint on the typed formats and shortcuts.
Item {
    id: root

    property string markdown
    property color color: Theme.textMuted

    NoteStatusLineModel {
        id: status
        markdown: root.markdown
    }

    implicitHeight: Math.max(count.implicitHeight, hint.implicitHeight)

    Text {
        id: count
        objectName: "noteWordCount"
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        text: status.wordCountText
        color: root.color
        font: Theme.bodySmall
    }
    Text {
        id: hint
        objectName: "noteShortcutHint"
        anchors.left: count.right
        anchors.leftMargin: 12
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignRight
        text: Tr.t("note_shortcut_hint", Tr.isGerman)
        color: root.color
        font: Theme.bodySmall
        maximumLineCount: 1
        elide: Text.ElideRight
    }
}
