import QtQuick
import QtQuick.Controls.Basic
import Kirt

// A dense one-line input with a prefix icon, on the page colour. Enter hands the text, as
// typed, to `submitAction`.
TextField {
    id: root

    property string hint
    property string prefixIcon
    property real prefixIconSize: 18
    property var submitAction: null
    property color fillColor: Theme.page
    property real focusBorderWidth: 1

    leftPadding: 12 + (root.prefixIcon.length > 0 ? root.prefixIconSize + 8 : 0)
    rightPadding: 12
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

    onAccepted: if (root.submitAction) root.submitAction(root.text)
}
