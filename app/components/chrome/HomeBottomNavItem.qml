import QtQuick
import Kirt

// One item of the bottom bar: icon over label, on a hover surface when it has an action.
Item {
    id: root

    property string itemIcon
    property string label
    property bool selected: false
    property color activeColor: Theme.primaryAccent
    property color idleColor: Theme.textMuted
    property bool tappable: true

    signal tapped()

    implicitHeight: 52
    implicitWidth: 64

    UiHoverSurface {
        anchors.fill: parent
        visible: root.tappable
        radius: 8
        selected: root.selected
        tapAction: root.tappable ? () => root.tapped() : null
    }

    Column {
        anchors.centerIn: parent
        width: parent.width - 8
        spacing: 2

        UiIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            glyph: root.itemIcon
            size: 20
            color: root.selected ? root.activeColor : root.idleColor
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.label
            elide: Text.ElideRight
            font: Theme.styled(Theme.labelSmall, { weight: root.selected ? 600 : 500 })
            color: root.selected ? Theme.textPrimary : root.idleColor
        }
    }
}
