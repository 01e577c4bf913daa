import QtQuick
import Kirt

// The question before a workspace goes for good: the name has to be typed to enable the button.
UiCenteredDialog {
    id: root

    property SettingsWorkspacesModel workspaces: null

    shown: true
    wantedWidth: 420
    onDismissed: if (root.workspaces) root.workspaces.closeDialog()

    Item {
        implicitHeight: column.implicitHeight + 20 + 20 + footer.implicitHeight

        Column {
            id: column
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 10

            Row {
                width: parent.width
                spacing: 10
                Rectangle {
                    id: badge
                    width: 32
                    height: 32
                    radius: 8
                    color: Theme.alpha(Theme.danger, 0.15)
                    UiIcon {
                        anchors.centerIn: parent
                        glyph: "\ue18e" // trash-2
                        size: 18
                        color: Theme.danger
                    }
                }
                Text {
                    objectName: "deleteTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - badge.width - 10
                    text: (root.workspaces ? root.workspaces.dialogTitle : "")
                    wrapMode: Text.Wrap
                    font: Theme.styled(Theme.titleMedium, { weight: 600 })
                    color: Theme.textPrimary
                }
            }
            Text {
                objectName: "deleteBody"
                width: parent.width
                text: (root.workspaces ? root.workspaces.deleteBody : "")
                wrapMode: Text.Wrap
                font: Theme.bodyMedium
                color: Theme.textSecondary
            }
            Text {
                width: parent.width
                topPadding: 6
                text: Tr.t("settings_workspaces_type_name_confirm", Tr.isGerman)
                wrapMode: Text.Wrap
                font: Theme.styled(Theme.labelMedium, { weight: 600 })
                color: Theme.textSecondary
            }
            UiTextInput {
                id: field
                objectName: "confirmNameField"
                width: parent.width
                hint: (root.workspaces ? root.workspaces.dialogName : "")
                focus: true
                submitAction: text => root.workspaces.confirmDelete(text)
                Component.onCompleted: field.forceActiveFocus()
            }
        }

        UiDialogFooter {
            id: footer
            objectName: "deleteFooter"
            anchors.bottom: parent.bottom
            width: parent.width
            primaryLabel: (root.workspaces ? root.workspaces.dialogPrimary : "")
            primaryColor: Theme.danger
            primaryEnabled: root.workspaces !== null && root.workspaces.deleteEnabled(field.text)
            primaryAction: () => root.workspaces.confirmDelete(field.text)
            cancelAction: () => root.workspaces.closeDialog()
        }
    }
}
