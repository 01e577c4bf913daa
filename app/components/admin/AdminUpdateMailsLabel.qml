import QtQuick
import QtQuick.Controls.Basic
import Kirt

// An account's answer to product update mails: an icon and one line in the answer's colour,
// with the date of the answer as a tooltip when there is one.
Row {
    id: root

    property string text
    property string icon
    property color color: Theme.textMuted
    property string tooltip

    spacing: 4

    UiIcon {
        anchors.verticalCenter: parent.verticalCenter
        glyph: root.icon
        size: 12
        color: root.color
    }
    Text {
        objectName: "updateMailsText"
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, Math.max(0, root.width - 16))
        text: root.text
        elide: Text.ElideRight
        font: Theme.labelSmall
        color: root.color
    }

    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered && root.tooltip.length > 0
    ToolTip.delay: Theme.tooltipDelayMs
    ToolTip.text: root.tooltip
}
