import QtQuick
import QtQuick.Controls.Basic
import Kirt

// One format button of the description toolbar: a 16-pixel icon with its tooltip. It never
// takes the keyboard focus, so the editor keeps it while the button is pressed.
UiHoverSurface {
    id: root

    property string icon
    property string tooltip
    property color iconColor: Theme.textMuted

    focusPolicy: Qt.NoFocus
    radius: 8
    horizontalPadding: 8
    verticalPadding: 4
    Accessible.name: root.tooltip
    ToolTip.visible: root.hovered && root.tooltip.length > 0
    ToolTip.delay: Theme.tooltipDelayMs
    ToolTip.text: root.tooltip

    UiIcon {
        glyph: root.icon
        size: 16
        color: root.iconColor
    }
}
