import QtQuick
import Qt5Compat.GraphicalEffects
import Kirt

// Wraps a main screen: while any dialog is open the screen is blurred and darkened, fading in
// and out over 200 ms.
Item {
    id: root

    default property alias content: screen.data
    // 0 with no dialog open, 1 with one or more; moves between them over 200 ms.
    property real strength: ModalFocus.depth >= 1 ? 1 : 0

    Behavior on strength {
        id: fade
        enabled: false
        NumberAnimation { duration: Theme.unfoldMs; easing.type: Easing.OutCubic }
    }
    Component.onCompleted: fade.enabled = true

    Item {
        id: screen
        anchors.fill: parent
        visible: root.strength === 0
    }

    GaussianBlur {
        objectName: "blur"
        anchors.fill: parent
        visible: root.strength > 0
        source: screen
        deviation: 6 * root.strength
        radius: Math.ceil(2.5 * 6 * root.strength)
        samples: 2 * Math.ceil(2.5 * 6 * root.strength) + 1
    }

    Rectangle {
        objectName: "shade"
        anchors.fill: parent
        visible: root.strength > 0
        color: "black"
        opacity: Theme.backdropStrength * root.strength
    }
}
