import QtQuick
import Kirt

// The floating snack bar at the foot of the window: one message at a time, on the colour its
// caller gave (danger, warning or success), closed by a click or after a few seconds. Its model
// mounts it on the app's messenger.
Item {
    id: root

    readonly property alias model: bar
    // Nothing of the shadow is needed for the window's first frame: it is made once that frame
    // is under way, or at once for a message that comes before.
    property bool shadowWanted: false

    SnackBarModel { id: bar }

    implicitWidth: Math.min(560, parent ? parent.width - 48 : 560)
    implicitHeight: card.implicitHeight
    width: implicitWidth
    height: implicitHeight
    visible: opacity > 0
    opacity: bar.shown ? 1 : 0
    Behavior on opacity {
        NumberAnimation { duration: Theme.unfoldMs; easing.type: Easing.OutCubic }
    }

    // The window hands the bar to the renderer right after this signal; what is asked for here
    // runs once it has.
    Connections {
        target: root.shadowWanted ? null : root.Window.window
        function onAfterAnimating() {
            Qt.callLater(root.wantShadow)
        }
    }
    function wantShadow() {
        root.shadowWanted = true;
    }
    Loader {
        anchors.fill: card
        active: root.shadowWanted || root.visible
        sourceComponent: UiShadow {
            objectName: "snackBarShadow"
            radius: card.radius
            color: Theme.overlayShadow.color
            offsetX: Theme.overlayShadow.offsetX
            offsetY: Theme.overlayShadow.offsetY
            blur: Theme.overlayShadow.blur
        }
    }

    Rectangle {
        id: card
        objectName: "snackBarCard"
        anchors.fill: parent
        implicitHeight: message.implicitHeight + 28
        radius: Theme.radiusControl
        color: bar.background

        UiIcon {
            id: leadingIcon
            objectName: "snackBarIcon"
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            visible: bar.icon.length > 0
            glyph: bar.icon
            size: 16
            color: "white"
        }

        Text {
            id: message
            objectName: "snackBarText"
            anchors.left: leadingIcon.visible ? leadingIcon.right : parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: leadingIcon.visible ? 8 : 16
            anchors.rightMargin: 16
            text: bar.text
            color: bar.foreground
            font: Theme.bodyMedium
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
        }

        TapHandler {
            onTapped: bar.dismiss()
        }
    }
}
