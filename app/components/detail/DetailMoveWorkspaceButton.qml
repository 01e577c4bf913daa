import QtQuick
import Kirt

// Moves the node with its whole subtree into another workspace, chosen from a menu; without
// another workspace it takes no space.
DetailToolbarButton {
    id: root

    property DetailParentCrumbModel model: DetailParentCrumbModel {}

    visible: root.model.workspaceTargets.length > 0
    width: visible ? implicitWidth : 0
    icon: "\ue334" // folder_input
    color: Theme.textMuted
    tooltip: Tr.t("detail_move_workspace", Tr.isGerman)
    tapAction: () => menu.open()

    UiPopupMenu {
        id: menu
        objectName: "moveWorkspaceMenu"
        y: 32
        width: 240
        backgroundColor: Theme.card
        radius: 12

        Text {
            width: parent ? parent.width : 0
            height: 30
            leftPadding: 12
            rightPadding: 12
            verticalAlignment: Text.AlignVCenter
            text: Tr.t("detail_move_workspace_header", Tr.isGerman)
            elide: Text.ElideRight
            font: Theme.styled(Theme.labelMedium, { weight: 600 })
            color: Theme.textMuted
        }

        Repeater {
            model: root.model.workspaceTargets

            UiMenuEntry {
                id: entry
                required property var modelData
                objectName: "moveWorkspace_" + entry.modelData.id
                height: 38
                onClicked: {
                    menu.close();
                    root.model.moveToWorkspace(entry.modelData.id);
                }

                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    spacing: 10
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 10
                        height: 10
                        radius: 5
                        color: entry.modelData.color
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 20
                        text: entry.modelData.name
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font: Theme.labelMedium
                        color: Theme.textPrimary
                    }
                }
            }
        }
    }
}
