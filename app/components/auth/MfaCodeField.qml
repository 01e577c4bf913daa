import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The six-digit code of two-factor sign-in: only digits, at most six, whether typed or pasted
// ("123 456" keeps "123456"). Enter runs enterAction and every change changeAction, both
// without arguments; the text is read from the field. The sign-in challenge and the settings'
// two-factor card use the same field.
TextField {
    id: root

    property var enterAction: null
    property var changeAction: null
    // Takes the keyboard focus as soon as it is shown.
    property bool takesFocus: false

    implicitHeight: 52
    leftPadding: 44
    rightPadding: 12
    horizontalAlignment: TextInput.AlignLeft
    validator: MfaCodeValidator {}
    inputMethodHints: Qt.ImhDigitsOnly | Qt.ImhNoPredictiveText | Qt.ImhSensitiveData
    EnterKey.type: Qt.EnterKeyDone
    font: Theme.styled(Theme.titleLarge, { letterSpacing: 6 })
    color: Theme.textPrimary
    placeholderText: "123456"
    placeholderTextColor: Theme.alpha(Theme.textMuted, 0.4)
    selectByMouse: true
    focus: root.takesFocus
    Component.onCompleted: if (root.takesFocus) root.forceActiveFocus()
    onTextChanged: if (root.changeAction) root.changeAction()
    onAccepted: if (root.enterAction) root.enterAction()

    background: Rectangle {
        radius: 8
        color: Theme.page
        border.width: root.activeFocus ? 2 : 1
        border.color: root.activeFocus ? Theme.primary : Theme.divider
        opacity: root.enabled ? 1 : 0.6
    }

    UiIcon {
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        size: 18
        glyph: KirtIcons.tagIcon("shield_check")
        color: Theme.textMuted
    }
}
