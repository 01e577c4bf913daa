import QtQuick
import Kirt

// A pill of the compact layout's folder bar: icon, name and count.
UiHoverSurface {
    id: root

    property string icon
    property string label
    property int count: 0

    radius: 999
    horizontalPadding: 12
    implicitHeight: 32

    Row {
        spacing: 6
        UiIcon {
            anchors.verticalCenter: parent.verticalCenter
            glyph: root.icon
            size: 14
            color: root.selected ? Theme.primaryAccent : Theme.textMuted
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.label
            font: Theme.styled(Theme.labelMedium, { weight: root.selected ? 600 : 500 })
            color: root.selected ? Theme.textPrimary : Theme.textMuted
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.count
            font: Theme.labelSmall
            color: Theme.textMuted
        }
    }
}
