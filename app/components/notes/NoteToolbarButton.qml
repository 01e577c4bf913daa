import QtQuick
import QtQuick.Controls.Basic
import Kirt

// One control of the note toolbar: a 16-pixel icon in a tap area with its tooltip.
UiHoverIconButton {
    id: root

    property string tooltip

    size: 16
    padding: 7
    color: Theme.textPrimary
    semanticLabel: root.tooltip
    ToolTip.visible: root.hovered && root.tooltip.length > 0
    ToolTip.delay: Theme.tooltipDelayMs
    ToolTip.text: root.tooltip
}
