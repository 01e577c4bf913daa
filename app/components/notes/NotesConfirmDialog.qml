import QtQuick
import Kirt

// The studio's two delete questions: a folder (its notes move to "General Notes") or a note.
UiCenteredDialog {
    id: root

    property NotesStudioModel notes: null
    readonly property bool folder: root.notes !== null && root.notes.dialog === "deleteFolder"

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
            spacing: 10

            Row {
                spacing: 10
                Rectangle {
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
                    objectName: "confirmTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    text: Tr.t(root.folder ? "notes_studio_delete_folder" : "note_delete_title", Tr.isGerman)
                    font: Theme.styled(Theme.titleMedium, { weight: 600 })
                    color: Theme.textPrimary
                }
            }
            Text {
                objectName: "confirmText"
                width: parent.width
                text: (root.notes ? root.notes.dialogText : "")
                wrapMode: Text.Wrap
                font: Theme.bodyMedium
                color: Theme.textSecondary
            }
        }

        UiDialogFooter {
            id: footer
            objectName: "confirmFooter"
            anchors.bottom: parent.bottom
            width: parent.width
            primaryLabel: Tr.t(root.folder ? "detail_comments_delete" : "note_delete_confirm", Tr.isGerman)
            primaryColor: Theme.danger
            primaryAction: () => root.notes.submitDialog("")
            cancelAction: () => root.notes.closeDialog()
        }
    }
}
