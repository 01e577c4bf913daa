import QtQuick
import QtQuick.Controls.Basic
import Kirt

// The sign of writes that have not reached the backend: nothing while online with nothing
// pending, else the sync icon with the pending count and a tooltip.
Item {
    id: root

    readonly property alias model: badge

    SyncBadgeModel { id: badge }

    visible: badge.visible
    implicitWidth: badge.visible ? 36 + 8 : 0
    implicitHeight: 36

    Item {
        id: box
        width: 36
        height: 36
        anchors.verticalCenter: parent.verticalCenter

        UiIcon {
            anchors.centerIn: parent
            glyph: "\ue145"
            size: 18
            color: Theme.warning
        }

        Rectangle {
            objectName: "syncCount"
            visible: badge.showCount
            anchors.top: parent.top
            anchors.topMargin: 2
            anchors.right: parent.right
            anchors.rightMargin: 1
            height: 15
            width: Math.max(15, countText.implicitWidth + 8)
            radius: 8
            color: Theme.warning

            Text {
                id: countText
                anchors.centerIn: parent
                text: badge.countText
                color: "white"
                font: Theme.styled(Theme.labelSmall, { weight: 600 })
                lineHeight: 1.0
            }
        }

        HoverHandler { id: hover }
        ToolTip.visible: hover.hovered
        ToolTip.delay: Theme.tooltipDelayMs
        ToolTip.text: badge.tooltip
    }
}
