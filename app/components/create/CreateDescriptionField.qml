import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The description of a new node: a plain multi-line field of at least four lines, kept in one
// place so the form can take the rich description editor instead. Every change goes to
// `changeAction`; the form keeps the text.
TextArea {
    id: root

    // The text the owner holds; typing reports each change that differs from it.
    property string value
    property var changeAction: null

    objectName: "descriptionField"
    placeholderText: Tr.t("desc_placeholder", Tr.isGerman)
    placeholderTextColor: Theme.alpha(Theme.textMuted, 0.75)
    font: Theme.styled(Theme.bodySmall, { scale: 13 / 12 })
    color: Theme.textPrimary
    selectionColor: Theme.alpha(Theme.primaryAccent, 0.35)
    selectedTextColor: Theme.textPrimary
    wrapMode: TextEdit.Wrap
    leftPadding: 10
    rightPadding: 10
    topPadding: 8
    bottomPadding: 8
    implicitHeight: Math.max(contentHeight, 4 * fontMetrics.lineSpacing) + topPadding + bottomPadding
    text: root.value
    onTextChanged: if (root.text !== root.value && root.changeAction) root.changeAction(root.text)

    FontMetrics {
        id: fontMetrics
        font: root.font
    }

    background: Rectangle {
        radius: Theme.radiusControl
        color: Theme.alpha(Theme.textPrimary, 0.03)
        border.width: 1
        border.color: root.activeFocus ? Theme.primaryAccent : Theme.divider
    }
}
