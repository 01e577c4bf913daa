import QtQuick
import Kirt

// One account in the accounts list: its icon in the account's colour, its title and, beneath,
// a subtitle when there is one; the channel switches at the right.
Item {
    id: root

    property string icon
    property color color
    property string title
    property string subtitle
    default property alias trailing: switches.data

    implicitHeight: Math.max(40, texts.implicitHeight + 12)

    UiIcon {
        id: glyph
        anchors.verticalCenter: parent.verticalCenter
        glyph: root.icon
        size: 18
        color: root.color
    }
    Column {
        id: texts
        anchors.left: glyph.right
        anchors.leftMargin: 10
        anchors.right: switches.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 1
        Text {
            objectName: "accountTitle"
            width: parent.width
            text: root.title
            elide: Text.ElideRight
            maximumLineCount: 1
            font: Theme.styled(Theme.bodyMedium, { weight: 500 })
            color: Theme.textPrimary
        }
        Text {
            objectName: "accountSubtitle"
            visible: root.subtitle.length > 0
            width: parent.width
            text: root.subtitle
            elide: Text.ElideRight
            maximumLineCount: 1
            font: Theme.labelSmall
            color: Theme.textMuted
        }
    }
    Row {
        id: switches
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
    }
}
