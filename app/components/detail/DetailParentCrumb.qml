import QtQuick
import QtQuick.Controls.Basic
import Kirt

// Where the node hangs: "…" when the path is longer than the parent, the parent's chip (a tap
// opens the parent) and the node's own kind label, always last.
Item {
    id: root

    property DetailParentCrumbModel model: DetailParentCrumbModel {}
    property color mutedColor: Theme.textMuted
    property var selectAction: null

    implicitHeight: 28
    implicitWidth: row.implicitWidth
    clip: true

    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4

        Text {
            objectName: "crumbEllipsis"
            visible: root.model.hasParent && root.model.showEllipsis
            anchors.verticalCenter: parent.verticalCenter
            text: "…"
            font: Theme.styled(Theme.labelMedium, { weight: 600 })
            color: root.mutedColor
        }
        UiIcon {
            visible: root.model.hasParent && root.model.showEllipsis
            anchors.verticalCenter: parent.verticalCenter
            glyph: "\ue06f" // chevron_right
            size: 12
            color: Theme.alpha(root.mutedColor, 0.6)
        }

        UiHoverSurface {
            id: chip
            objectName: "crumbParentChip"
            visible: root.model.hasParent
            anchors.verticalCenter: parent.verticalCenter
            height: 24
            radius: Theme.radiusControl
            horizontalPadding: 6
            tapAction: () => { if (root.selectAction) root.selectAction(root.model.parentId); }
            ToolTip.visible: chip.hovered
            ToolTip.delay: 400
            ToolTip.text: root.model.tooltip

            Row {
                spacing: 4
                UiIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: root.model.parentIcon
                    size: 12
                    color: root.model.parentColor
                }
                Text {
                    objectName: "crumbParentText"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, 140)
                    text: root.model.parentText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: Theme.styled(Theme.labelMedium, { weight: 500 })
                    color: Theme.textPrimary
                }
            }
        }
        UiIcon {
            visible: root.model.hasParent
            anchors.verticalCenter: parent.verticalCenter
            glyph: "\ue06f" // chevron_right
            size: 12
            color: Theme.alpha(root.mutedColor, 0.6)
        }

        UiIcon {
            anchors.verticalCenter: parent.verticalCenter
            glyph: root.model.labelIcon
            size: 14
            color: root.model.labelColor
        }
        Text {
            objectName: "crumbLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: root.model.labelText
            font: Theme.styled(Theme.labelMedium, { weight: 600 })
            color: root.mutedColor
        }
    }
}
