import QtQuick
import QtQuick.Controls.Basic
import Kirt

// A small pill with an icon and a label: tinted in its colour (the accent colour unless given)
// when active, outlined in the muted colour otherwise. With a `tapAction` it is a tap target
// (hand cursor, Enter and Space); without one it only shows. A long label is cut at `maxWidth`
// and shows whole on hover, or, with `wrapLabel`, wraps so none of it is lost.
Control {
    id: root

    property string icon
    property string label
    property bool active: false
    property var tint: undefined
    property string semanticLabel
    property var tapAction: null
    property real maxWidth: 170
    property bool wrapLabel: false

    readonly property color contentColor: root.active ? (root.tint !== undefined ? root.tint : Theme.primaryAccent) : Theme.textMuted
    readonly property bool tappable: root.tapAction !== null
    readonly property bool focusHighlight: root.visualFocus

    hoverEnabled: true
    focusPolicy: root.tappable ? Qt.StrongFocus : Qt.NoFocus
    horizontalPadding: 10
    verticalPadding: 4
    Accessible.role: root.tappable ? Accessible.Button : Accessible.StaticText
    Accessible.name: root.semanticLabel.length > 0 ? root.semanticLabel : root.label
    Accessible.onPressAction: if (root.tappable) root.tapAction()
    ToolTip.visible: root.hovered && labelText.truncated
    ToolTip.delay: Theme.tooltipDelayMs
    ToolTip.text: root.label

    background: Rectangle {
        objectName: "chipBackground"
        radius: height / 2
        color: root.active ? Theme.alpha(root.contentColor, Theme.isDarkMode ? 0.2 : 0.12)
             : root.hovered && root.tappable ? Theme.hoverFill : "transparent"
        border.width: root.focusHighlight ? 1.5 : root.active ? 0 : 1
        border.color: root.focusHighlight ? Theme.primaryAccent : Theme.alpha(Theme.textMuted, 0.35)
    }

    contentItem: Row {
        spacing: 4
        UiIcon {
            anchors.verticalCenter: parent.verticalCenter
            glyph: root.icon
            size: 12
            color: root.contentColor
        }
        Text {
            id: labelText
            objectName: "chipLabel"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, root.maxWidth - 2 * root.horizontalPadding - 16)
            text: root.label
            wrapMode: root.wrapLabel ? Text.Wrap : Text.NoWrap
            elide: root.wrapLabel ? Text.ElideNone : Text.ElideRight
            maximumLineCount: root.wrapLabel ? 100 : 1
            font: Theme.styled(Theme.labelMedium, { weight: 600 })
            color: root.contentColor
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
            return;
        root.tapAction();
        event.accepted = true;
    }
}
