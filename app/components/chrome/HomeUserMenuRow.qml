import QtQuick
import Kirt

// An icon and a label in one line, as the user menu's entries show them.
Item {
    id: root

    property string itemIcon
    property string label
    property color textColor: Theme.textPrimary
    property color iconColor: Theme.textMuted

    implicitHeight: 34
    implicitWidth: icon.width + 10 + text.implicitWidth

    UiIcon {
        id: icon
        anchors.verticalCenter: parent.verticalCenter
        glyph: root.itemIcon
        size: 14
        color: root.iconColor
    }
    Text {
        id: text
        anchors.left: icon.right
        anchors.leftMargin: 10
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: root.label
        elide: Text.ElideRight
        font: Theme.labelMedium
        color: root.textColor
    }
}
