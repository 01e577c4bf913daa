import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The kit's clickable rounded surface: hover fill, selected fill, a focus ring shown only for
// keyboard focus, the hand cursor, and activation by tap, Enter or Space.
Control {
    id: root

    // Called on a tap and on keyboard activation; without it the surface reacts to neither.
    property var tapAction: null
    property bool selected: false
    property color selectedColor: Theme.selectedFill
    property real radius: Theme.radiusControl
    // Where the content sits when the surface is given a fixed size.
    property int alignment: Qt.AlignCenter
    default property Item content: null

    readonly property bool focusHighlight: root.visualFocus
    readonly property color fillColor: root.selected ? root.selectedColor
                                                     : root.hovered ? Theme.hoverFill : Theme.alpha(Theme.hoverFill, 0)

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    horizontalPadding: 8
    verticalPadding: 0

    contentItem: Item {
        id: holder
        implicitWidth: root.content ? root.content.implicitWidth : 0
        implicitHeight: root.content ? root.content.implicitHeight : 0
        children: root.content ? [root.content] : []

        Binding {
            target: root.content
            when: root.content !== null
            property: "x"
            value: !root.content ? 0
                 : root.alignment & Qt.AlignLeft ? 0
                 : root.alignment & Qt.AlignRight ? holder.width - root.content.width
                 : (holder.width - root.content.width) / 2
        }
        Binding {
            target: root.content
            when: root.content !== null
            property: "y"
            value: !root.content ? 0
                 : root.alignment & Qt.AlignTop ? 0
                 : root.alignment & Qt.AlignBottom ? holder.height - root.content.height
                 : (holder.height - root.content.height) / 2
        }
    }

    background: Rectangle {
        radius: root.radius
        color: root.fillColor
        border.width: 1.5
        border.color: root.focusHighlight ? Theme.primaryAccent : Theme.alpha(Theme.primaryAccent, 0)

        UiColorBehavior on color { easingType: Easing.OutCubic }
        UiColorBehavior on border.color { easingType: Easing.OutCubic }
    }

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }

    TapHandler {
        enabled: root.tapAction !== null
        onTapped: root.tapAction()
    }

    Keys.onPressed: event => {
        if (event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter && event.key !== Qt.Key_Space)
            return;
        if (root.tapAction !== null) {
            root.tapAction();
            event.accepted = true;
        }
    }
}
