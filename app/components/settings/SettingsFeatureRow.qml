import QtQuick
import Kirt

// One switch of the features card: an icon box, the title over its description, and the switch
// centred in a column of its own. Every row but the first has a line along its top edge.
Item {
    id: root

    property string icon
    property string title
    property string description
    property bool checked: false
    property bool first: false

    signal toggled(bool value)

    implicitWidth: 360
    implicitHeight: Math.max(texts.implicitHeight, 36) + 24

    Rectangle {
        objectName: "rowLine"
        visible: !root.first
        width: parent.width
        height: 1
        color: Theme.divider
    }

    Rectangle {
        id: iconBox
        objectName: "iconBox"
        anchors.verticalCenter: parent.verticalCenter
        width: 36
        height: 36
        radius: Theme.radiusControl
        color: root.checked ? Theme.alpha(Theme.primary, 0.12) : Theme.hoverFill
        UiIcon {
            anchors.centerIn: parent
            glyph: root.icon
            size: 18
            color: root.checked ? Theme.primaryAccent : Theme.textMuted
        }
    }

    Column {
        id: texts
        anchors.left: iconBox.right
        anchors.leftMargin: 12
        anchors.right: switchColumn.left
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        Text {
            objectName: "featureTitle"
            width: parent.width
            text: root.title
            elide: Text.ElideRight
            maximumLineCount: 1
            font: Theme.styled(Theme.bodyMedium, { weight: 600 })
            color: root.checked ? Theme.textPrimary : Theme.textMuted
        }
        Text {
            objectName: "featureDescription"
            width: parent.width
            text: root.description
            wrapMode: Text.Wrap
            lineHeight: 1.35
            font: Theme.bodySmall
            color: Theme.textMuted
        }
    }

    Item {
        id: switchColumn
        anchors.right: parent.right
        width: 72
        height: root.height

        UiSwitch {
            objectName: "switch"
            anchors.centerIn: parent
            checked: root.checked
            onToggled: value => root.toggled(value)
        }
    }
}
