import QtQuick
import Kirt

// A picker chip of the reading pane: icon, a label cut at 260 px and a chevron.
UiHoverSurface {
    id: root

    property string icon
    property string label
    property bool muted: false

    radius: 8
    implicitHeight: 32

    Row {
        spacing: 6
        UiIcon {
            anchors.verticalCenter: parent.verticalCenter
            glyph: root.icon
            size: 14
            color: Theme.textMuted
        }
        Text {
            objectName: "paneChipLabel"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, 260)
            text: root.label
            elide: Text.ElideRight
            maximumLineCount: 1
            font: Theme.labelMedium
            color: root.muted ? Theme.textMuted : Theme.textPrimary
        }
        UiIcon {
            anchors.verticalCenter: parent.verticalCenter
            glyph: "\ue06d" // chevron-down
            size: 12
            color: Theme.textMuted
        }
    }
}
