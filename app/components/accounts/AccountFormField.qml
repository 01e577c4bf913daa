import QtQuick
import QtQuick.Controls.Basic
import Kirt

// One labelled input of the account forms. A secret field hides what was typed behind bullets
// and has an eye button that shows it; its text is never bound to a model, so the typed secret
// stays in the field.
Column {
    id: root

    property string label
    property string hint
    property string text
    property bool secret: false
    property bool hidden: true
    property int inputHints: Qt.ImhNone
    // Called with the field's text after each edit by the user.
    property var editAction: null
    property var toggleHiddenAction: null
    // What the eye button does now, for its tooltip.
    property string toggleLabel
    readonly property alias input: field

    spacing: 6

    Text {
        width: root.width
        text: root.label
        elide: Text.ElideRight
        font: Theme.styled(Theme.labelMedium, { weight: 600 })
        color: Theme.textPrimary
    }

    UiTextInput {
        id: field
        width: root.width
        text: root.text
        hint: root.hint
        echoMode: root.secret && root.hidden ? TextInput.Password : TextInput.Normal
        passwordCharacter: "•"
        inputMethodHints: root.inputHints
        rightPadding: root.secret ? 40 : 12
        selectByMouse: true
        onTextEdited: if (root.editAction) root.editAction(field.text)

        UiGhostIconButton {
            objectName: "eyeButton"
            visible: root.secret
            anchors.right: parent.right
            anchors.rightMargin: 2
            anchors.verticalCenter: parent.verticalCenter
            icon: root.hidden ? "\ue0ba" : "\ue0bb" // eye, eye-off
            tooltip: root.toggleLabel
            color: Theme.textMuted
            pressAction: root.toggleHiddenAction
        }
    }
}
