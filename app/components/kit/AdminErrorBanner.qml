import QtQuick
import Kirt

// An error line on a tinted band, in the danger colour.
Rectangle {
    id: root

    property string error

    implicitWidth: row.implicitWidth + 24
    implicitHeight: row.implicitHeight + 16
    radius: Theme.radiusControl
    color: Theme.alpha(Theme.danger, 0.10)

    Row {
        id: row
        x: 12
        y: 8
        width: root.width - 24
        spacing: 10

        UiIcon {
            glyph: "\ue077" // circle_alert
            size: 18
            color: Theme.danger
        }
        Text {
            width: row.width - 28
            anchors.verticalCenter: parent.verticalCenter
            text: root.error
            wrapMode: Text.Wrap
            font: Theme.labelMedium
            color: Theme.danger
        }
    }
}
