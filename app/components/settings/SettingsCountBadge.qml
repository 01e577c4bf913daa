import QtQuick
import Kirt

// A count beside a settings section's name, as plain digits in the accent colour on a light
// tint of it.
Rectangle {
    id: root

    property int count: 0

    implicitWidth: Math.max(label.implicitWidth + 12, implicitHeight)
    implicitHeight: label.implicitHeight + 4
    radius: 4
    color: Theme.alpha(Theme.primaryAccent, 0.16)

    Text {
        id: label
        objectName: "badgeText"
        anchors.centerIn: parent
        text: root.count.toString()
        font: Theme.styled(Theme.labelSmall, { weight: 600 })
        color: Theme.primaryAccent
    }
}
