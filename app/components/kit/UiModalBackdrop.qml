import QtQuick
import Kirt

// Wraps a main screen: while any dialog is open the screen is blurred and darkened, fading in
// and out over 200 ms.
Item {
    id: root

    default property alias content: screen.data
    // 0 with no dialog open, 1 with one or more; moves between them over 200 ms.
    property real strength: ModalFocus.depth >= 1 ? 1 : 0
    // The blur builds its shaders when it is made, which would hold up the screen's first frame:
    // it is made once that frame is under way, or at once should a dialog open before. It lives
    // in its own file, so merely using the backdrop does not load the graphical effects.
    property bool blurWanted: false

    Behavior on strength {
        id: fade
        enabled: false
        NumberAnimation { duration: Theme.unfoldMs; easing.type: Easing.OutCubic }
    }
    Component.onCompleted: fade.enabled = true

    // The window hands the screen to the renderer right after this signal; what is asked for
    // here runs once it has.
    Connections {
        target: root.blurWanted ? null : root.Window.window
        function onAfterAnimating() {
            Qt.callLater(root.wantBlur)
        }
    }
    function wantBlur() {
        root.blurWanted = true;
    }

    Item {
        id: screen
        anchors.fill: parent
        // Without effects the screen stays as it is under the shade, not blurred.
        visible: root.strength === 0 || !Theme.effects
    }

    Loader {
        id: blur
        anchors.fill: parent
        active: Theme.effects && (root.blurWanted || root.strength > 0)
        source: Qt.resolvedUrl("UiModalBackdropBlur.qml")
        onLoaded: blur.item.source = screen
    }
    Binding {
        target: blur.item
        property: "strength"
        value: root.strength
        when: blur.status === Loader.Ready
    }

    Rectangle {
        objectName: "shade"
        anchors.fill: parent
        visible: root.strength > 0
        color: "black"
        opacity: Theme.backdropStrength * root.strength
    }
}
