import QtQuick
import QtQuick.Layouts
import Kirt

// The description of a node: its Markdown rendered while idle, and edited as plain text with a
// format toolbar after a tap. It stores nothing: every change goes to the host through
// `edited`, and the host decides what to keep.
Item {
    id: root

    property string value
    // What the text belongs to (a node's id); another one starts the field afresh.
    property string sourceKey
    property string placeholder: Tr.t("desc_placeholder", Tr.isGerman)
    property int minLines: 5
    // 0 for no limit.
    property int maxLines: 0
    property real fontSize: 13
    property bool expands: false
    property bool allowExpand: true
    property bool startEditing: false
    property bool framed: false

    readonly property RichDescriptionFieldModel model: fieldModel

    signal edited(string text)

    implicitWidth: 320
    implicitHeight: column.implicitHeight

    RichDescriptionFieldModel {
        id: fieldModel
        value: root.value
        sourceKey: root.sourceKey
        minLines: root.minLines
        maxLines: root.maxLines
        fontSize: root.fontSize
        expands: root.expands
        allowExpand: root.allowExpand
        startEditing: root.startEditing
        framed: root.framed
        onEdited: text => root.edited(text)
        onTextReplaced: (text, selectionStart, selectionEnd) => editor.replaceText(text, selectionStart, selectionEnd)
        onFocusEditorRequested: (selectionStart, selectionEnd) => editor.takeFocus(selectionStart, selectionEnd)
        onFocusDropRequested: editor.dropFocus()
    }

    ColumnLayout {
        id: column
        width: root.width
        height: root.expands ? root.height : column.implicitHeight
        spacing: 8

        DescriptionFormatToolbar {
            objectName: "descriptionToolbar"
            visible: fieldModel.editing
            Layout.fillWidth: true
            iconColor: fieldModel.mutedColor
            accentColor: fieldModel.accentColor
            showExpand: fieldModel.allowExpand
            boldAction: () => fieldModel.toggleBold()
            italicAction: () => fieldModel.toggleItalic()
            underlineAction: () => fieldModel.toggleUnderline()
            linkAction: () => fieldModel.insertLink(root)
            expandAction: () => fieldModel.openExpanded(root)
            doneAction: () => fieldModel.finishEditing()
        }

        DescriptionEditorField {
            id: editor
            objectName: "descriptionEditor"
            visible: fieldModel.editing
            Layout.fillWidth: true
            Layout.fillHeight: root.expands
            field: fieldModel
            placeholder: root.placeholder
        }

        DescriptionReadingView {
            objectName: "descriptionReading"
            visible: !fieldModel.editing
            Layout.fillWidth: true
            Layout.fillHeight: root.expands
            field: fieldModel
            placeholder: root.placeholder
        }
    }

    Component.onCompleted: fieldModel.viewReady()
}
