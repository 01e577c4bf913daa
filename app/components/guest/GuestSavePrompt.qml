import QtQuick
import Kirt

// The one-time offer to a guest, a minute after the home page first shows: a floating bar at
// the foot of the page with the create-account action and a close button. It stays until one
// of them is used.
Item {
    id: root

    readonly property alias model: prompt
    signal createAccount()

    GuestSavePromptModel {
        id: prompt
        objectName: "guestSavePromptModel"
        onAccountRequested: root.createAccount()
    }

    width: Math.min(560, parent ? parent.width - 48 : 560)
    height: card.implicitHeight
    visible: opacity > 0
    opacity: prompt.shown ? 1 : 0
    Behavior on opacity {
        NumberAnimation { duration: Theme.unfoldMs; easing.type: Easing.OutCubic }
    }

    UiShadow {
        anchors.fill: card
        radius: card.radius
        color: Theme.overlayShadow.color
        offsetX: Theme.overlayShadow.offsetX
        offsetY: Theme.overlayShadow.offsetY
        blur: Theme.overlayShadow.blur
    }

    Rectangle {
        id: card
        objectName: "guestPromptCard"
        anchors.fill: parent
        implicitHeight: Math.max(message.implicitHeight, action.implicitHeight) + 20
        radius: Theme.radiusControl
        color: Theme.modalCard
        border.width: 1
        border.color: Theme.divider

        Text {
            id: message
            objectName: "guestPromptText"
            anchors.left: parent.left
            anchors.right: action.left
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 16
            anchors.rightMargin: 12
            text: Tr.t("guest_prompt_body", Tr.isGerman)
            wrapMode: Text.Wrap
            font: Theme.bodyMedium
            color: Theme.textPrimary
        }
        DialogTextButton {
            id: action
            objectName: "guestPromptCreate"
            anchors.right: closeButton.left
            anchors.verticalCenter: parent.verticalCenter
            label: Tr.t("guest_banner_create_account", Tr.isGerman)
            textColor: Theme.primaryAccent
            tapAction: () => prompt.createAccount()
        }
        UiHoverIconButton {
            id: closeButton
            objectName: "guestPromptClose"
            anchors.right: parent.right
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            icon: "\ue1b2" // x
            size: 18
            padding: 6
            color: Theme.textMuted
            semanticLabel: Tr.t("control_close", Tr.isGerman)
            tapAction: () => prompt.dismiss()
        }
    }
}
