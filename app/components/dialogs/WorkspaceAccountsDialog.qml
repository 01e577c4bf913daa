import QtQuick
import QtQuick.Controls.Basic
import Kirt

// Right after a workspace was created: which of the user's mail and calendar accounts it
// shows. The switches apply at once, so every way of closing has the same effect.
UiCenteredDialog {
    id: root

    property string workspaceId
    property string workspaceName

    shown: true
    wantedWidth: 488
    onDismissed: root.shown = false

    Item {
        implicitHeight: 20 + title.implicitHeight + 12 + scroller.height + 16 + done.implicitHeight + 16

        Text {
            id: title
            objectName: "accountsDialogTitle"
            x: 24
            y: 20
            width: parent.width - 48
            text: Tr.t("workspace_accounts_dialog_title", Tr.isGerman, { name: root.workspaceName })
            wrapMode: Text.WordWrap
            font: Theme.styled(Theme.titleMedium, { weight: 600 })
            color: Theme.textPrimary
        }

        ScrollView {
            id: scroller
            x: 24
            y: title.y + title.height + 12
            width: parent.width - 48
            height: Math.min(content.implicitHeight, Math.max(160, (root.parent ? root.parent.height : 640) - 220))
            contentWidth: availableWidth
            clip: true

            Column {
                id: content
                width: scroller.availableWidth
                spacing: 12
                Text {
                    objectName: "accountsDialogHint"
                    width: parent.width
                    text: Tr.t("workspace_accounts_dialog_hint", Tr.isGerman)
                    wrapMode: Text.WordWrap
                    font: Theme.labelSmall
                    color: Theme.textMuted
                }
                WorkspaceAccountsList {
                    objectName: "accountsList"
                    width: parent.width
                    workspaceId: root.workspaceId
                }
            }
        }

        UiFilledButton {
            id: done
            objectName: "accountsDialogDone"
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 16
            label: Tr.t("workspace_accounts_dialog_confirm", Tr.isGerman)
            tapAction: () => root.shown = false
        }
    }
}
