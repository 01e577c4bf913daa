import QtQuick
import Kirt

// Asks for the name of a new folder, or the new name of a folder; the studio checks the name
// and closes the dialog once the folder is stored.
UiCenteredDialog {
    id: root

    property NotesStudioModel notes: null
    readonly property bool renaming: root.notes !== null && root.notes.dialog === "renameFolder"

    readonly property color noteColor: root.notes ? root.notes.noteColor : Theme.primary

    shown: true
    wantedWidth: 420
    onDismissed: if (root.notes) root.notes.closeDialog()

    Item {
        implicitHeight: column.implicitHeight + 20 + 20 + footer.implicitHeight

        Column {
            id: column
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 8

            Row {
                spacing: 10
                bottomPadding: 6
                Rectangle {
                    width: 32
                    height: 32
                    radius: 8
                    color: Theme.alpha(root.noteColor, 0.15)
                    UiIcon {
                        anchors.centerIn: parent
                        glyph: root.renaming ? "\ue1f9" : "\ue0d9" // pencil, folder-plus
                        size: 18
                        color: root.noteColor
                    }
                }
                Text {
                    objectName: "folderDialogTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    text: Tr.t(root.renaming ? "notes_studio_rename_folder" : "notes_studio_new_folder", Tr.isGerman)
                    font: Theme.styled(Theme.titleMedium, { weight: 600 })
                    color: Theme.textPrimary
                }
            }
            Text {
                objectName: "folderDialogText"
                width: parent.width
                text: (root.notes ? root.notes.dialogText : "")
                wrapMode: Text.Wrap
                font: Theme.styled(Theme.labelMedium, { weight: 600 })
                color: Theme.textSecondary
            }
            UiTextInput {
                id: field
                objectName: "folderNameField"
                width: parent.width
                text: root.renaming ? root.notes.dialogFolder : ""
                hint: root.renaming ? "" : Tr.t("notes_studio_e_g_research_finance", Tr.isGerman)
                focus: true
                submitAction: () => root.notes.submitDialog(field.text)
                Component.onCompleted: field.forceActiveFocus()
            }
            Text {
                objectName: "folderDialogError"
                width: parent.width
                visible: text.length > 0
                text: (root.notes ? root.notes.dialogError : "")
                wrapMode: Text.Wrap
                font: Theme.bodySmall
                color: Theme.danger
            }
        }

        UiDialogFooter {
            id: footer
            objectName: "folderDialogFooter"
            anchors.bottom: parent.bottom
            width: parent.width
            primaryLabel: Tr.t(root.renaming ? "save" : "create_node_create", Tr.isGerman)
            primaryColor: root.renaming ? Theme.primary : root.noteColor
            primaryAction: () => root.notes.submitDialog(field.text)
            cancelAction: () => root.notes.closeDialog()
        }
    }
}
