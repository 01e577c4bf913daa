import QtQuick
import QtQuick.Controls.Basic
import Kirt

// One cell of the tag icon picker: the tag icon centred at 18 px.
AbstractButton {
    id: root

    property string iconName
    property bool selected: false
    property color color: Theme.textPrimary
    property var tapAction: null
    property string glyph: KirtIcons.tagIcon(root.iconName)
    property string fontFamily: "lucide"

    implicitWidth: 36
    implicitHeight: 36
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    onClicked: if (root.tapAction) root.tapAction()

    contentItem: UiIcon {
        glyph: root.glyph
        family: root.fontFamily
        size: 18
        color: root.color
    }

    background: Rectangle {
        radius: Theme.radiusControl
        color: root.selected ? Theme.selectedFill
             : root.pressed ? Theme.selectedFill
             : root.hovered ? Theme.hoverFill : "transparent"
    }

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
}
