import QtQuick
import Kirt

// A tinted status line of the account forms: a spinner, check or alert icon and the message,
// in the colour of its kind ("success", "error", "progress").
Rectangle {
    id: root

    property string kind
    property string message

    AccountStatusBoxModel {
        id: look
        kind: root.kind
    }

    implicitHeight: Math.max(16, messageText.implicitHeight) + 20
    radius: Theme.radiusControl
    color: Theme.alpha(look.color, 0.12)
    border.width: 0.8
    border.color: Theme.alpha(look.color, 0.35)

    Item {
        x: 12
        y: 10
        width: 16
        height: 16
        AuthSpinner {
            objectName: "statusSpinner"
            visible: look.progress
            size: 16
            color: look.color
        }
        UiIcon {
            objectName: "statusIcon"
            visible: !look.progress
            anchors.centerIn: parent
            glyph: look.glyph
            size: 16
            color: look.color
        }
    }
    Text {
        id: messageText
        objectName: "statusText"
        x: 12 + 16 + 8
        y: 10
        width: root.width - x - 12
        text: root.message
        wrapMode: Text.Wrap
        font: Theme.styled(Theme.labelMedium, { weight: 500 })
        color: look.color
    }
}
