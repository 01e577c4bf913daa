import QtQuick
import QtQuick.Layouts
import Kirt

// A settings line: a title over a muted description, and a switch at the right end. A change
// of the switch is reported; the owner decides and sets `checked`.
RowLayout {
    id: root

    property string title
    property string description
    property bool checked: false

    signal toggled(bool value)

    spacing: 12

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2

        Text {
            Layout.fillWidth: true
            text: root.title
            wrapMode: Text.Wrap
            font: Theme.styled(Theme.bodyMedium, { weight: 600 })
            color: Theme.textPrimary
        }
        Text {
            Layout.fillWidth: true
            visible: root.description.length > 0
            text: root.description
            wrapMode: Text.Wrap
            font: Theme.bodySmall
            color: Theme.textMuted
        }
    }
    UiSwitch {
        objectName: "switch"
        checked: root.checked
        onToggled: (value) => root.toggled(value)
    }
}
