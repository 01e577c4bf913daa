import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Kirt

// The projects page: the active workspace's projects with how many nodes carry each, and the
// dialogs that add, edit and delete them.
Item {
    id: root

    implicitHeight: card.implicitHeight

    SettingsProjectsModel { id: projectsModel }

    SettingsCardFrame {
        id: card
        objectName: "projectsCard"
        width: root.width
        icon: "\ue333" // projects
        title: projectsModel.title
        trailing: Component {
            UiFilledButton {
                objectName: "addProject"
                leadingIcon: "\ue13d" // plus
                label: Tr.t("settings_projects_new_project", Tr.isGerman)
                tapAction: () => projectsModel.openAdd()
            }
        }

        ColumnLayout {
            objectName: "projectsEmpty"
            visible: projectsModel.empty
            Layout.fillWidth: true
            Layout.topMargin: 12
            Layout.bottomMargin: 12
            spacing: 6
            UiIcon {
                Layout.alignment: Qt.AlignHCenter
                glyph: "\ue333"
                size: 38
                color: Theme.textMuted
                opacity: 0.5
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: Tr.t("settings_projects_projects_created_yet", Tr.isGerman)
                font: Theme.styled(Theme.bodyMedium, { weight: 600 })
                color: Theme.textMuted
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                Layout.maximumWidth: card.width - 32
                text: Tr.t("settings_projects_click_new_project_create", Tr.isGerman)
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font: Theme.bodySmall
                color: Theme.textMuted
            }
        }

        Repeater {
            model: projectsModel.rows

            delegate: Rectangle {
                id: entry

                required property var modelData
                required property int index

                objectName: "projectRow_" + entry.modelData.id
                Layout.fillWidth: true
                implicitHeight: line.implicitHeight + 20
                radius: Theme.radiusControl
                color: Theme.alpha(Theme.textPrimary, 0.02)
                border.width: 1
                border.color: Theme.divider

                RowLayout {
                    id: line
                    x: 14
                    y: 10
                    width: entry.width - 28
                    spacing: 10

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 8
                            Rectangle {
                                objectName: "projectDot"
                                Layout.rightMargin: 2
                                implicitWidth: 12
                                implicitHeight: 12
                                radius: 6
                                color: entry.modelData.color
                            }
                            Text {
                                objectName: "projectName"
                                // The badge keeps its room; a long name gives way.
                                Layout.maximumWidth: Math.max(60, line.width - countsBadge.implicitWidth - 140)
                                text: entry.modelData.name
                                elide: Text.ElideRight
                                font: Theme.styled(Theme.bodyMedium, { weight: 600 })
                                color: Theme.textPrimary
                            }
                            Rectangle {
                                id: countsBadge
                                implicitWidth: countsText.implicitWidth + 14
                                implicitHeight: countsText.implicitHeight + 4
                                radius: Theme.radiusPill
                                color: Theme.alpha(entry.modelData.color, 0.15)
                                Text {
                                    id: countsText
                                    objectName: "projectCounts"
                                    anchors.centerIn: parent
                                    text: entry.modelData.counts
                                    font: Theme.styled(Theme.labelSmall, { weight: 600 })
                                    color: entry.modelData.color
                                }
                            }
                            Item { Layout.fillWidth: true }
                        }
                        Text {
                            objectName: "projectDescription"
                            Layout.fillWidth: true
                            Layout.leftMargin: 22
                            visible: entry.modelData.hasDescription
                            text: entry.modelData.description
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font: Theme.bodySmall
                            color: Theme.textMuted
                        }
                    }
                    UiGhostIconButton {
                        objectName: "editProject"
                        icon: "\ue1f9" // pencil
                        tooltip: Tr.t("detail_comments_edit", Tr.isGerman)
                        color: Theme.textMuted
                        pressAction: () => projectsModel.openEdit(entry.modelData.id)
                    }
                    UiGhostIconButton {
                        objectName: "deleteProject"
                        icon: "\ue18e" // trash-2
                        tooltip: Tr.t("detail_comments_delete", Tr.isGerman)
                        color: Theme.danger
                        pressAction: () => projectsModel.openDelete(entry.modelData.id)
                    }
                }
            }
        }
    }

    Loader {
        objectName: "projectDialog"
        active: projectsModel.dialog === "add" || projectsModel.dialog === "edit"
        sourceComponent: SettingsNameColorDialog {
            titleIcon: "\ue333"
            title: projectsModel.dialogTitle
            chosenColor: projectsModel.dialogColorValue
            chosenHex: projectsModel.dialogColor
            nameLabel: Tr.t("settings_projects_project_name", Tr.isGerman)
            nameHint: Tr.t("settings_projects_e_g_website_relaunch", Tr.isGerman)
            initialName: projectsModel.dialogName
            withDescription: true
            descriptionLabel: Tr.t("settings_projects_description_optional", Tr.isGerman)
            descriptionHint: Tr.t("settings_projects_brief_description_or_goal", Tr.isGerman)
            initialDescription: projectsModel.dialogDescription
            primaryLabel: projectsModel.dialogPrimary
            primaryColor: projectsModel.dialogColorValue
            pickAction: hex => projectsModel.pickColor(hex)
            saveAction: (name, description) => projectsModel.save(name, description)
            cancelAction: () => projectsModel.closeDialog()
        }
    }
    Loader {
        objectName: "projectDeleteDialog"
        active: projectsModel.dialog === "delete"
        sourceComponent: SettingsConfirmDialog {
            title: projectsModel.dialogTitle
            bodyText: projectsModel.deleteText
            confirmLabel: projectsModel.dialogPrimary
            confirmAction: () => projectsModel.confirmDelete()
            cancelAction: () => projectsModel.closeDialog()
        }
    }
}
