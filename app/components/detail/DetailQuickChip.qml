import QtQuick
import QtQuick.Controls.Basic
import Kirt

// A small chip of the detail header: an icon and a label, tinted when active and outlined
// otherwise; tappable when it has an action.
UiHoverSurface {
    id: root

    property string icon
    property string label
    property bool active: false
    property color tint: Theme.primaryAccent
    property color mutedColor: Theme.textMuted
    property string semanticLabel

    radius: height / 2
    horizontalPadding: 10
    verticalPadding: 4
    focusPolicy: root.tapAction ? Qt.StrongFocus : Qt.NoFocus
    hoverEnabled: root.tapAction !== null
    Accessible.name: root.semanticLabel.length > 0 ? root.semanticLabel : root.label

    background: Rectangle {
        radius: root.radius
        color: root.active ? Theme.alpha(root.tint, 0.15) : root.hovered ? Theme.hoverFill : "transparent"
        border.width: 1
        border.color: root.focusHighlight ? Theme.primaryAccent
                                          : root.active ? Theme.alpha(root.tint, 0.35) : Theme.alpha(root.mutedColor, 0.3)
    }

    Row {
        spacing: 5
        UiIcon {
            anchors.verticalCenter: parent.verticalCenter
            glyph: root.icon
            size: 13
            color: root.active ? root.tint : root.mutedColor
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, 170 - 2 * root.horizontalPadding - 18)
            text: root.label
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pixelSize: 12
            font.weight: 500
            color: root.active ? root.tint : root.mutedColor
        }
    }
}
