import QtQuick
import QtQuick.Controls.Basic
import Kirt

// An icon button of the panel's toolbar with its tooltip.
UiHoverIconButton {
    id: root

    property string tooltip

    size: 17
    padding: 7
    semanticLabel: root.tooltip
    ToolTip.visible: root.hovered && root.tooltip.length > 0
    ToolTip.delay: Theme.tooltipDelayMs
    ToolTip.text: root.tooltip
}
