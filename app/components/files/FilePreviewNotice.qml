import QtQuick
import Kirt

// What the preview shows instead of the file: a centred icon and a short line.
Item {
    id: root

    property string icon
    property string text

    Item {
        id: line
        anchors.centerIn: parent
        width: Math.min(noticeIcon.width + 8 + noticeText.implicitWidth, root.width - 32)
        height: Math.max(noticeIcon.height, noticeText.implicitHeight)

        UiIcon {
            id: noticeIcon
            anchors.verticalCenter: parent.verticalCenter
            glyph: root.icon
            size: 18
            color: Theme.textMuted
            opacity: 0.7
        }
        Text {
            id: noticeText
            objectName: "noticeText"
            x: noticeIcon.width + 8
            width: line.width - x
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            color: Theme.textMuted
            font: Theme.styled(Theme.labelMedium, { weight: 400 })
            elide: Text.ElideRight
        }
    }
}
