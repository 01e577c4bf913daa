import QtQuick
import QtQuick.Controls.Basic
import Kirt

// A labelled input of the sign-in card with a leading icon, and for secrets an eye button that
// shows or hides what was typed. Enter is passed on as `entered`.
Column {
    id: root

    property string label
    property string iconName: "mail"
    property string placeholder
    property bool secret: false
    property bool hidden: true
    property string text
    // An optional link at the right of the label.
    property string linkText
    property alias input: field
    signal edited(string text)
    signal entered()
    signal toggleHidden()
    signal linkActivated()

    spacing: 6

    Item {
        width: root.width
        height: labelText.implicitHeight
        Text {
            id: labelText
            text: root.label
            font: Theme.styled(Theme.labelMedium, { weight: 600 })
            color: Theme.textPrimary
        }
        AuthLegalLink {
            objectName: "fieldLink"
            anchors.right: parent.right
            anchors.verticalCenter: labelText.verticalCenter
            visible: root.linkText.length > 0
            label: root.linkText
            onOpenRequested: root.linkActivated()
        }
    }

    TextField {
        id: field
        width: root.width
        height: 44
        text: root.text
        placeholderText: root.placeholder
        placeholderTextColor: Theme.alpha(Theme.textMuted, 0.7)
        echoMode: root.secret && root.hidden ? TextInput.Password : TextInput.Normal
        passwordCharacter: "•"
        leftPadding: 38
        rightPadding: root.secret ? 40 : 12
        font: Theme.bodyLarge
        color: Theme.textPrimary
        selectByMouse: true
        onTextEdited: root.edited(field.text)
        onAccepted: root.entered()
        background: Rectangle {
            radius: 8
            color: Theme.page
            border.width: field.activeFocus ? 2 : 1
            border.color: field.activeFocus ? Theme.primaryAccent : Theme.divider
        }

        UiIcon {
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            size: 16
            glyph: KirtIcons.tagIcon(root.iconName)
            color: Theme.textMuted
        }
        UiGhostIconButton {
            objectName: "eyeButton"
            visible: root.secret
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            icon: KirtIcons.tagIcon(root.hidden ? "eye" : "eye_off")
            color: Theme.textMuted
            pressAction: () => root.toggleHidden()
        }
    }
}
