import QtQuick
import Kirt

// One tag as a line of muted text: its icon, then its name, at most `maxWidth` wide (the name
// gives way first).
Item {
    id: root

    property string name
    // The icon name stored on the tag.
    property string iconName: "hash"
    property real fontSize: 12
    property real maxWidth: 140

    implicitWidth: Math.min(root.maxWidth, icon.width + 2 + nameText.implicitWidth)
    implicitHeight: Math.max(icon.height, nameText.implicitHeight)

    UiIcon {
        id: icon
        anchors.verticalCenter: parent.verticalCenter
        glyph: KirtIcons.tagIcon(root.iconName)
        size: root.fontSize + 2
        color: Theme.textMuted
    }
    Text {
        id: nameText
        objectName: "tagName"
        x: icon.width + 2
        width: Math.max(0, root.width - x)
        anchors.verticalCenter: parent.verticalCenter
        text: root.name
        elide: Text.ElideRight
        maximumLineCount: 1
        font: Theme.styled(Theme.bodySmall, { weight: 500, letterSpacing: 0, scale: root.fontSize / 12 })
        color: Theme.textMuted
    }
}
