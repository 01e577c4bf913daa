import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The goal a node is linked to: a flag and the goal's title in the goal colour, at most
// `maxWidth` wide (the title gives way first), with the title in a tooltip. The plain form has
// no fill; the other sits on a light tint of the goal colour.
Item {
    id: root

    property string title
    property real maxWidth: 160
    property bool plain: true
    // The goal colour, as the caller reads it for its theme.
    property color color: Theme.primaryAccent

    readonly property real insetX: root.plain ? 0 : 4
    readonly property real insetY: root.plain ? 0 : 2
    readonly property real iconSize: root.plain ? 12.5 : 10

    implicitWidth: Math.min(root.maxWidth, 2 * root.insetX + flag.width + 4 + titleText.implicitWidth)
    implicitHeight: 2 * root.insetY + Math.max(flag.height, titleText.implicitHeight)

    Rectangle {
        anchors.fill: parent
        visible: !root.plain
        radius: 4
        color: Theme.alpha(root.color, 0.12)
    }
    UiIcon {
        id: flag
        x: root.insetX
        anchors.verticalCenter: parent.verticalCenter
        glyph: "\ue0d1" // flag
        size: root.iconSize
        color: root.color
    }
    Text {
        id: titleText
        objectName: "goalTitle"
        x: flag.x + flag.width + 4
        width: Math.max(0, root.width - x - root.insetX)
        anchors.verticalCenter: parent.verticalCenter
        text: root.title
        elide: Text.ElideRight
        maximumLineCount: 1
        font: Theme.styled(Theme.labelSmall, { weight: 600, letterSpacing: 0, scale: root.plain ? 1 : 10 / 11 })
        color: root.color
    }
    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered
    ToolTip.delay: Theme.tooltipDelayMs
    ToolTip.text: Tr.t("goal_linked_badge_tooltip", Tr.isGerman, { goal: root.title })
}
