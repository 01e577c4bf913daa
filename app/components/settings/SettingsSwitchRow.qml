import QtQuick
import Kirt

// A settings line: a title over a muted description, and a switch at the right end. A change
// of the switch is reported; the owner decides and sets `checked`. Laid out by anchors: the
// wrapped texts change height with the language, and a nested layout kept the switch where
// the old height had put it.
Item {
    id: root

    property string title
    property string description
    property bool checked: false

    signal toggled(bool value)

    implicitWidth: texts.implicitWidth + 12 + toggle.implicitWidth
    implicitHeight: Math.max(texts.implicitHeight, toggle.implicitHeight)

    Column {
        id: texts
        anchors.left: parent.left
        anchors.right: toggle.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        Text {
            width: parent.width
            text: root.title
            wrapMode: Text.Wrap
            font: Theme.styled(Theme.bodyMedium, { weight: 600 })
            color: Theme.textPrimary
        }
        Text {
            width: parent.width
            visible: root.description.length > 0
            text: root.description
            wrapMode: Text.Wrap
            font: Theme.bodySmall
            color: Theme.textMuted
        }
    }
    UiSwitch {
        id: toggle
        objectName: "switch"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        checked: root.checked
        onToggled: (value) => root.toggled(value)
    }
}
