import QtQuick
import Kirt

// The band above every screen that tells an administrator that everyone else sees the
// maintenance notice.
Rectangle {
    id: root

    implicitWidth: 480
    implicitHeight: 32
    color: Theme.card

    Rectangle {
        anchors.fill: parent
        color: Theme.alpha(Theme.warning, 0.18)
    }

    Row {
        id: row
        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.width - 24)
        spacing: 8

        UiIcon {
            anchors.verticalCenter: parent.verticalCenter
            glyph: "\ue3b4" // construction
            size: 14
            color: Theme.warning
        }
        Text {
            objectName: "maintenanceStripText"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, row.width - 22)
            text: Tr.t("maintenance_admin_strip", Tr.isGerman)
            elide: Text.ElideRight
            maximumLineCount: 1
            font: Theme.styled(Theme.labelMedium, { weight: 600 })
            color: Theme.textPrimary
        }
    }
}
