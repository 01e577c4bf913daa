import QtQuick
import QtQuick.Controls.Basic
import Kirt

// A dense one-line input with a prefix icon, on the page colour. Enter hands the text, as
// typed, to `submitAction`. A clearable input shows a clear button behind the text while it
// holds any.
TextField {
    id: root

    property string hint
    property string prefixIcon
    property real prefixIconSize: 18
    property var submitAction: null
    property bool clearable: false
    property color fillColor: Theme.page
    property real focusBorderWidth: 1

    leftPadding: 12 + (root.prefixIcon.length > 0 ? root.prefixIconSize + 8 : 0)
    rightPadding: 12 + (root.clearable ? 26 : 0)
    topPadding: 8
    bottomPadding: 8
    placeholderText: root.hint
    placeholderTextColor: Theme.textMuted
    font: Theme.bodyMedium
    color: Theme.textPrimary
    selectionColor: Theme.alpha(Theme.primaryAccent, 0.35)
    selectedTextColor: Theme.textPrimary
    readOnly: !root.enabled

    background: Rectangle {
        radius: Theme.radiusControl
        color: root.fillColor
        border.width: root.activeFocus ? root.focusBorderWidth : 1
        border.color: root.activeFocus ? Theme.primaryAccent : Theme.divider
    }

    UiIcon {
        objectName: "prefixIcon"
        visible: root.prefixIcon.length > 0
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        glyph: root.prefixIcon
        size: root.prefixIconSize
        color: Theme.textMuted
    }

    UiHoverIconButton {
        objectName: "clearButton"
        visible: root.clearable && root.text.length > 0
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        icon: "\ue1b2" // x
        size: 14
        padding: 5
        semanticLabel: Tr.t("search_field_clear", Tr.isGerman)
        tapAction: () => { root.clear(); root.forceActiveFocus(); }
    }

    onAccepted: if (root.submitAction) root.submitAction(root.text)
}
