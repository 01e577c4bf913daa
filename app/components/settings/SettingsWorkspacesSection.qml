import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kirt

// The workspaces page: every workspace the user belongs to, the active one marked, with a
// switch to the others, editing, and deletion of all but the personal one.
Item {
    id: root

    implicitHeight: card.implicitHeight

    SettingsWorkspacesModel { id: workspacesModel }

    SettingsCardFrame {
        id: card
        objectName: "workspacesCard"
        width: root.width
        icon: "\ue2d0" // workspaces
        title: workspacesModel.title
        trailing: Component {
            UiFilledButton {
                objectName: "addWorkspace"
                leadingIcon: "\ue13d" // plus
                label: Tr.t("settings_workspaces_add_workspace", Tr.isGerman)
                tapAction: () => workspacesModel.openAdd()
            }
        }

        Repeater {
            model: workspacesModel.rows

            delegate: Rectangle {
                id: entry

                required property var modelData
                required property int index

                objectName: "workspaceCard_" + entry.index
                Layout.fillWidth: true
                implicitHeight: accounts.y + accounts.implicitHeight + 10
                radius: Theme.radiusControl
                color: Theme.alpha(Theme.textPrimary, 0.02)
                border.width: entry.modelData.cardBorderWidth
                border.color: entry.modelData.cardBorder

                RowLayout {
                    id: line
                    x: 14
                    y: 10
                    width: entry.width - 28
                    spacing: 10

                    Rectangle {
                        objectName: "workspaceDot"
                        implicitWidth: 12
                        implicitHeight: 12
                        radius: 6
                        color: entry.modelData.color
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Text {
                            objectName: "workspaceName"
                            Layout.fillWidth: true
                            text: entry.modelData.name
                            elide: Text.ElideRight
                            font: Theme.styled(Theme.bodyMedium, { weight: 600 })
                            color: Theme.textPrimary
                        }
                        Text {
                            objectName: "personalLabel"
                            visible: entry.modelData.personal
                            text: Tr.t("settings_workspaces_personal_workspace", Tr.isGerman)
                            font: Theme.bodySmall
                            color: Theme.textMuted
                        }
                    }
                    Rectangle {
                        objectName: "activeBadge"
                        visible: entry.modelData.active
                        implicitWidth: badgeText.implicitWidth + 16
                        implicitHeight: badgeText.implicitHeight + 6
                        radius: Theme.radiusPill
                        color: entry.modelData.badgeFill
                        Text {
                            id: badgeText
                            anchors.centerIn: parent
                            text: Tr.t("detail_active", Tr.isGerman)
                            font: Theme.styled(Theme.labelSmall, { weight: 600 })
                            color: entry.modelData.color
                        }
                    }
                    UiPillButton {
                        objectName: "switchWorkspace"
                        visible: !entry.modelData.active
                        label: Tr.t("settings_workspaces_switch", Tr.isGerman)
                        tapAction: () => workspacesModel.switchTo(entry.modelData.id)
                    }
                    UiGhostIconButton {
                        objectName: "editWorkspace"
                        icon: "\ue1f9" // pencil
                        tooltip: Tr.t("detail_comments_edit", Tr.isGerman)
                        color: Theme.textMuted
                        pressAction: () => workspacesModel.openEdit(entry.modelData.id)
                    }
                    UiGhostIconButton {
                        objectName: "deleteWorkspace"
                        icon: "\ue18e" // trash-2
                        tooltip: entry.modelData.deleteTooltip
                        color: entry.modelData.deleteColor
                        // The personal workspace's button stays, disabled, to say why.
                        pressAction: entry.modelData.personal ? null : () => workspacesModel.openDelete(entry.modelData.id)
                    }
                }
                WorkspaceAccountsPanel {
                    id: accounts
                    objectName: "workspaceAccountsPanel_" + entry.index
                    x: 14
                    y: line.y + line.implicitHeight + 6
                    width: entry.width - 28
                    workspaceId: entry.modelData.id
                }
            }
        }
    }

    Loader {
        objectName: "workspaceDialog"
        active: workspacesModel.dialog === "add" || workspacesModel.dialog === "edit"
        sourceComponent: SettingsNameColorDialog {
            titleIcon: "\ue2d0"
            title: workspacesModel.dialogTitle
            chosenColor: workspacesModel.dialogColorValue
            chosenHex: workspacesModel.dialogColor
            nameLabel: Tr.t("settings_workspaces_name", Tr.isGerman)
            nameHint: Tr.t("settings_workspaces_e_g_work_personal", Tr.isGerman)
            initialName: workspacesModel.dialogName
            primaryLabel: workspacesModel.dialogPrimary
            primaryColor: workspacesModel.dialogColorValue
            pickAction: hex => workspacesModel.pickColor(hex)
            saveAction: (name, description) => workspacesModel.save(name, root)
            cancelAction: () => workspacesModel.closeDialog()
        }
    }
    Loader {
        objectName: "workspaceDeleteDialog"
        active: workspacesModel.dialog === "delete"
        sourceComponent: SettingsWorkspaceDeleteDialog {
            workspaces: workspacesModel
        }
    }
}
