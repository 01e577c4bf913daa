import QtQuick
import Kirt

// A round icon button whose circle fills under the mouse. Not keyboard-focusable.
Item {
    id: root

    property string icon
    property color color: Theme.textMuted
    // Icon colour under the mouse; the icon keeps `color` when it is not given.
    property var hoverColor: undefined
    // Circle fill under the mouse; the theme's hover fill when it is not given.
    property var hoverBackground: undefined
    property var tapAction: null
    property real size: 16
    property real padding: 8
    property string semanticLabel

    readonly property bool hovered: hover.hovered
    readonly property color iconColor: root.hovered && root.hoverColor !== undefined ? root.hoverColor : root.color
    readonly property color hoverCircle: root.hoverBackground !== undefined ? root.hoverBackground : Theme.hoverFill
    // Fades to the same colour at no opacity, never through grey.
    readonly property color circleColor: root.hovered ? root.hoverCircle : Theme.alpha(root.hoverCircle, 0)

    implicitWidth: root.size + 2 * root.padding
    implicitHeight: root.size + 2 * root.padding

    Accessible.role: Accessible.Button
    Accessible.name: root.semanticLabel
    Accessible.onPressAction: if (root.tapAction) root.tapAction()

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: root.circleColor
        UiColorBehavior on color {}
    }

    UiIcon {
        anchors.centerIn: parent
        glyph: root.icon
        size: root.size
        color: root.iconColor
    }

    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }

    // The button keeps its taps: one on a button inside a larger tap target (the clear button of
    // a filter chip) runs only the button.
    TapHandler {
        enabled: root.tapAction !== null
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: root.tapAction()
    }
}
