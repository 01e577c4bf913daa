import QtQuick
import Kirt

// Every connected mail and calendar account with one switch per channel for one workspace; a
// switch shows or hides the account there at once.
Column {
    id: root

    property string workspaceId
    readonly property WorkspaceAccountsListModel model: accounts

    WorkspaceAccountsListModel {
        id: accounts
        workspaceId: root.workspaceId
    }

    spacing: 2

    Text {
        objectName: "accountsEmpty"
        visible: accounts.rows.length === 0
        width: root.width
        text: Tr.t("workspace_accounts_empty", Tr.isGerman)
        wrapMode: Text.WordWrap
        font: Theme.bodySmall
        color: Theme.textMuted
    }

    Repeater {
        model: accounts.rows
        WorkspaceAccountRow {
            id: row
            required property var modelData
            required property int index
            objectName: "accountRow_" + index
            width: root.width
            icon: modelData.icon
            color: modelData.color
            title: modelData.title
            subtitle: modelData.subtitle

            Repeater {
                model: row.modelData.switches
                WorkspaceAccountToggle {
                    required property var modelData
                    required property int index
                    objectName: "accountSwitch_" + row.index + "_" + index
                    label: modelData.label
                    ticked: modelData.ticked
                    switchEnabled: modelData.enabled
                    toggleAction: show => accounts.setShown(modelData.kind, modelData.id, modelData.calendar, show)
                }
            }
        }
    }
}
