import QtQuick
import QtQuick.Controls.Basic
import Kirt

// One comment: avatar, author, stamp and "(edited)", the edit and delete buttons, and the text,
// or the editor while this comment is under edit.
Item {
    id: root

    // One entry of DetailCommentsModel.comments.
    property var comment: ({ id: "", author: "", initial: "", stamp: "", edited: false, content: "", editing: false })
    property DetailCommentsModel model: DetailCommentsModel {}

    implicitHeight: column.implicitHeight + 8

    Column {
        id: column
        x: 12
        y: 4
        width: root.width - 24
        spacing: 8

        Row {
            width: parent.width
            spacing: 8

            Rectangle {
                objectName: "avatar"
                width: 24
                height: 24
                radius: 12
                color: Theme.alpha(AppState.primaryColor, AppState.isDarkMode ? 0.25 : 0.15)
                border.width: 1
                border.color: Theme.alpha(Theme.primaryAccent, 0.4)
                Text {
                    anchors.centerIn: parent
                    text: root.comment.initial
                    font: Theme.styled(Theme.bodySmall, { weight: 600 })
                    color: Theme.primaryAccent
                }
            }

            Column {
                width: parent.width - 32 - (buttons.visible ? buttons.width + 8 : 0)
                Text {
                    objectName: "commentAuthor"
                    width: parent.width
                    text: root.comment.author
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: Theme.styled(Theme.labelMedium, { weight: 600 })
                    color: Theme.textPrimary
                }
                Row {
                    spacing: 4
                    Text {
                        objectName: "commentStamp"
                        text: root.comment.stamp
                        font: Theme.styled(Theme.labelSmall, { weight: 400 })
                        color: Theme.textMuted
                    }
                    Text {
                        objectName: "commentEdited"
                        visible: root.comment.edited
                        text: Tr.t("detail_comments_edited", Tr.isGerman)
                        font: Theme.styled(Theme.labelSmall, { weight: 400, italic: true })
                        color: Theme.alpha(Theme.textMuted, 0.7)
                    }
                }
            }

            Row {
                id: buttons
                visible: !root.comment.editing
                UiHoverIconButton {
                    objectName: "editCommentButton"
                    icon: "\ue1f9" // pencil
                    size: 14
                    padding: 6
                    color: Theme.textMuted
                    semanticLabel: Tr.t("detail_comments_edit", Tr.isGerman)
                    tapAction: () => root.model.startEdit(root.comment.id)
                    ToolTip.visible: hovered
                    ToolTip.delay: Theme.tooltipDelayMs
                    ToolTip.text: semanticLabel
                }
                UiHoverIconButton {
                    objectName: "deleteCommentButton"
                    icon: "\ue18e" // trash_2
                    size: 14
                    padding: 6
                    color: AppState.dangerColor
                    semanticLabel: Tr.t("detail_comments_delete", Tr.isGerman)
                    tapAction: () => root.model.remove(root.comment.id)
                    ToolTip.visible: hovered
                    ToolTip.delay: Theme.tooltipDelayMs
                    ToolTip.text: semanticLabel
                }
            }
        }

        TextEdit {
            objectName: "commentText"
            visible: !root.comment.editing
            width: parent.width
            text: root.comment.content
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            font: Theme.labelMedium
            color: Theme.textPrimary
            selectionColor: Theme.alpha(Theme.primaryAccent, 0.35)
            selectedTextColor: Theme.textPrimary
        }

        Column {
            visible: root.comment.editing
            width: parent.width
            spacing: 8

            TextArea {
                id: editor
                objectName: "commentEditor"
                width: parent.width
                padding: 8
                wrapMode: TextEdit.Wrap
                text: root.model.editText
                onTextChanged: root.model.editText = editor.text
                placeholderText: Tr.t("detail_comments_edit_comment", Tr.isGerman)
                placeholderTextColor: Theme.textMuted
                font: Theme.bodyMedium
                color: Theme.textPrimary
                selectionColor: Theme.alpha(Theme.primaryAccent, 0.35)
                selectedTextColor: Theme.textPrimary
                readonly property real lineHeight: editor.font.pixelSize * 1.4
                height: Math.min(Math.max(implicitHeight, 2 * lineHeight + 16), 4 * lineHeight + 16)
                background: Rectangle {
                    radius: 8
                    color: Theme.card
                    border.width: 1
                    border.color: editor.activeFocus ? Theme.primaryAccent : Theme.divider
                }
                Component.onCompleted: if (root.comment.editing) editor.forceActiveFocus()
            }

            Row {
                anchors.right: parent.right
                spacing: 8
                DialogTextButton {
                    objectName: "cancelEditButton"
                    anchors.verticalCenter: parent.verticalCenter
                    label: Tr.t("cancel", Tr.isGerman)
                    tapAction: () => root.model.cancelEdit()
                }
                UiFilledButton {
                    objectName: "saveEditButton"
                    horizontalPadding: 16
                    verticalPadding: 8
                    label: Tr.t("save", Tr.isGerman)
                    tapAction: () => root.model.saveEdit()
                }
            }
        }
    }
}
