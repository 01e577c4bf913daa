import QtQuick
import QtQuick.Controls.Basic
import Kirt

// A small chip of the detail header: an icon and a label, tinted when active and outlined
// otherwise. With an action it is a tap target (hand cursor, hover fill, Enter and Space);
// without one it only shows. A long label is cut at `maxWidth` and shows whole on hover, or,
// with `wrapLabel`, wraps onto further lines so none of it is lost.
Control {
    id: root

    property string icon
    property string label
    property bool active: false
    property color tint: Theme.primaryAccent
    property color mutedColor: Theme.textMuted
    property string semanticLabel
    property var tapAction: null
    // The plain variant has neither fill nor outline.
    property bool plain: false
    property real maxWidth: 170
    property bool wrapLabel: false

    readonly property bool tappable: root.tapAction !== null
    readonly property bool focusHighlight: root.visualFocus

    hoverEnabled: true
    focusPolicy: root.tappable ? Qt.StrongFocus : Qt.NoFocus
    horizontalPadding: root.plain ? 4 : 10
    verticalPadding: 4
    Accessible.role: root.tappable ? Accessible.Button : Accessible.StaticText
    Accessible.name: root.semanticLabel.length > 0 ? root.semanticLabel : root.label
    Accessible.onPressAction: if (root.tappable) root.tapAction()
    ToolTip.visible: root.hovered && labelText.truncated
    ToolTip.delay: Theme.tooltipDelayMs
    ToolTip.text: root.label

    background: Rectangle {
        radius: height / 2
        color: root.plain ? "transparent"
             : root.active ? Theme.alpha(root.tint, 0.15)
             : root.hovered && root.tappable ? Theme.hoverFill : "transparent"
        border.width: root.plain && !root.focusHighlight ? 0 : 1
        border.color: root.focusHighlight ? Theme.primaryAccent
                    : root.active ? Theme.alpha(root.tint, 0.35) : Theme.alpha(root.mutedColor, 0.3)
    }

    contentItem: Row {
        spacing: 5
        UiIcon {
            anchors.verticalCenter: parent.verticalCenter
            glyph: root.icon
            size: 13
            color: root.active ? root.tint : root.mutedColor
        }
        Text {
            id: labelText
            objectName: "chipLabel"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, root.maxWidth - 2 * root.horizontalPadding - 18)
            text: root.label
            wrapMode: root.wrapLabel ? Text.Wrap : Text.NoWrap
            elide: root.wrapLabel ? Text.ElideNone : Text.ElideRight
            font: Theme.styled(Theme.bodySmall, { weight: 500 })
            color: root.active ? root.tint : root.mutedColor
        }
    }

    HoverHandler {
        enabled: root.tappable
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        enabled: root.tappable
        onTapped: root.tapAction()
    }
    Keys.onPressed: event => {
        if (!root.tappable || (event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter && event.key !== Qt.Key_Space))
            return
        root.tapAction()
        event.accepted = true
    }
}
