import QtQuick
import Kirt

// What the preview shows instead of the file: a centred icon and a short line.
Item {
    id: root

    property string icon
    property string text

    Row {
        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.width - 32)
        spacing: 8

        UiIcon {
            anchors.verticalCenter: parent.verticalCenter
            glyph: root.icon
            size: 18
            color: Theme.textMuted
            opacity: 0.7
        }
        Text {
            objectName: "noticeText"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, parent.width - 26)
            text: root.text
            color: Theme.textMuted
            font: Theme.styled(Theme.labelMedium, { weight: 400 })
            elide: Text.ElideRight
        }
    }
}
