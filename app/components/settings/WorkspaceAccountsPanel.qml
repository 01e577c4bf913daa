import QtQuick
import Kirt

// The fold-out line under a workspace on the workspaces page: "Email & calendar", how many
// accounts the workspace shows and a chevron; open, the workspace's account switches follow.
Column {
    id: root

    property string workspaceId
    readonly property WorkspaceAccountsPanelModel model: panel

    WorkspaceAccountsPanelModel {
        id: panel
        workspaceId: root.workspaceId
    }

    spacing: 4

    UiHoverSurface {
        objectName: "accountsPanelHeader"
        width: root.width
        implicitHeight: 32
        alignment: Qt.AlignLeft | Qt.AlignVCenter
        tapAction: () => panel.toggle()
        Accessible.role: Accessible.Button
        Accessible.name: panel.title

        Row {
            spacing: 8
            UiIcon {
                anchors.verticalCenter: parent.verticalCenter
                glyph: "\ue10f" // mail
                size: 14
                color: Theme.textMuted
            }
            Text {
                objectName: "accountsPanelTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: panel.title
                font: Theme.styled(Theme.labelMedium, { weight: 600 })
                color: Theme.textSecondary
            }
            Text {
                objectName: "accountsPanelCount"
                anchors.verticalCenter: parent.verticalCenter
                text: panel.countText
                font: Theme.labelSmall
                color: Theme.textMuted
            }
            UiIcon {
                objectName: "accountsPanelChevron"
                anchors.verticalCenter: parent.verticalCenter
                glyph: panel.chevron
                size: 14
                color: Theme.textMuted
            }
        }
    }

    Loader {
        objectName: "accountsPanelList"
        x: 20
        width: root.width - 20
        active: panel.expanded
        visible: panel.expanded
        sourceComponent: WorkspaceAccountsList {
            workspaceId: root.workspaceId
        }
    }
}
