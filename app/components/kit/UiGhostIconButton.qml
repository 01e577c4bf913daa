import QtQuick
import QtQuick.Controls.Basic
import Kirt

// A borderless 34 px icon button with a tooltip; without `pressAction` it is disabled.
Item {
    id: root

    property string icon
    property string tooltip
    property var pressAction: null
    property var color: undefined

    readonly property bool hovered: button.hovered
    readonly property color iconColor: root.pressAction === null ? Theme.alpha(Theme.textMuted, 0.35)
                                       : root.color !== undefined ? root.color : Theme.textPrimary
    readonly property color highlightColor: !button.enabled ? Theme.alpha(Theme.textMuted, 0)
                                            : button.pressed ? Theme.alpha(Theme.textMuted, 0.18)
                                            : button.hovered || button.visualFocus ? Theme.alpha(Theme.textMuted, 0.10)
                                            : Theme.alpha(Theme.textMuted, 0)

    implicitHeight: 34
    implicitWidth: Math.max(34, button.implicitWidth)

    AbstractButton {
        id: button
        anchors.fill: parent
        enabled: root.pressAction !== null
        horizontalPadding: 8
        hoverEnabled: true
        focusPolicy: Qt.TabFocus
        onClicked: root.pressAction()

        contentItem: UiIcon {
            glyph: root.icon
            size: 18
            color: root.iconColor
        }

        background: Rectangle {
            radius: Theme.radiusControl
            color: root.highlightColor
            UiColorBehavior on color {}
        }

        HoverHandler {
            cursorShape: Qt.PointingHandCursor
        }
    }

    // On the outer item, so that a disabled button still shows its tooltip.
    HoverHandler {
        id: hover
    }

    ToolTip.visible: hover.hovered && root.tooltip.length > 0
    ToolTip.delay: Theme.tooltipDelayMs
    ToolTip.text: root.tooltip
}
