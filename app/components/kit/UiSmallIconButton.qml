import QtQuick
import QtQuick.Controls.Basic
import Kirt

// A small square icon button for the corners of cards: a 14 px icon with 2 px around it and
// corners of 4, a light fill under the mouse or the keyboard focus. Its text is the label that
// assistive tools read; with `showTooltip` it also shows as a tooltip. It runs its action on a
// tap, Space, Enter or Return.
AbstractButton {
    id: root

    property string glyph
    property color iconColor: Theme.textMuted
    property real iconSize: 14
    property string label
    property bool showTooltip: false
    property var tapAction: null

    padding: 2
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    implicitWidth: root.iconSize + 2 * root.padding
    implicitHeight: root.iconSize + 2 * root.padding
    onClicked: if (root.tapAction) root.tapAction()
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    Accessible.name: root.label

    contentItem: UiIcon {
        glyph: root.glyph
        size: root.iconSize
        color: root.iconColor
    }

    background: Rectangle {
        radius: 4
        color: root.pressed ? Theme.selectedFill
             : root.hovered || root.visualFocus ? Theme.hoverFill
             : Theme.alpha(Theme.hoverFill, 0)
        UiColorBehavior on color {}
    }

    HoverHandler { cursorShape: Qt.PointingHandCursor }

    ToolTip.visible: root.showTooltip && root.hovered && root.label.length > 0
    ToolTip.delay: Theme.tooltipDelayMs
    ToolTip.text: root.label
}
