import QtQuick
import Kirt

// The Microsoft 365 mailbox on the mail page. With the mail scope: its last sync, the inbox
// chips and the fetch button; without it: a note to reconnect and the reconnect button.
// Without a connection it draws nothing. It reads the page's model of its own.
Item {
    id: root

    readonly property SettingsEmailSectionModel page: mailbox

    SettingsEmailSectionModel { id: mailbox }

    visible: root.page.hasM365
    implicitHeight: root.page.hasM365 ? row.implicitHeight : 0

    SettingsAccountRow {
        id: row
        objectName: "m365Row"
        width: root.width
        visible: root.page.hasM365
        accountColor: root.page.m365Color
        title: root.page.m365Row.title ?? ""
        badge: root.page.m365Row.badge ?? ""
        subtitle: root.page.m365Row.subtitle ?? ""
        syncLine: root.page.m365Row.syncLine ?? ""
        note: root.page.m365Row.note ?? ""
        details: root.page.m365HasMailScope ? m365Chips : null

        Item {
            width: 34
            height: 34
            visible: root.page.m365HasMailScope
            UiGhostIconButton {
                objectName: "m365Fetch"
                anchors.fill: parent
                icon: root.page.m365Fetching ? "" : "\ue0f7" // inbox
                color: root.page.m365Color
                tooltip: root.page.texts.settings_email_m365_fetch ?? ""
                pressAction: root.page.m365Fetching ? null : () => root.page.fetchM365()
            }
            AuthSpinner {
                objectName: "m365Spinner"
                anchors.centerIn: parent
                visible: root.page.m365Fetching
                size: 16
                color: root.page.m365Color
            }
        }
        UiOutlinedButton {
            objectName: "m365Reconnect"
            visible: !root.page.m365HasMailScope
            label: root.page.texts.settings_email_m365_reconnect ?? ""
            color: root.page.m365Color
            tapAction: () => root.page.connectM365()
        }
    }

    Component {
        id: m365Chips
        AccountWorkspaceChips {
            objectName: "m365Chips"
            accountKind: "m365"
            accountId: root.page.m365Id
            calendar: false
        }
    }
}
