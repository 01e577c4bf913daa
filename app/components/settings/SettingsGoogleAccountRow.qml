import QtQuick
import QtQuick.Layouts
import Kirt

// One connected Google account on the calendars page: its calendar's name over the account,
// the last sync or the reason it failed, the workspace chips, the availability switch and the
// choice of calendars; at the right a sync button (or, once the grant expired, a reconnect),
// edit and disconnect. Without a connection of that id it takes no room. The disconnect is
// asked by the page, which outlives the row.
Item {
    id: root

    property string connectionId

    signal disconnectRequested(string connectionId)

    readonly property SettingsGoogleAccountRowModel rowModel: google

    SettingsGoogleAccountRowModel {
        id: google
        connectionId: root.connectionId
    }

    visible: google.exists
    implicitHeight: google.exists ? row.implicitHeight : 0

    SettingsAccountRow {
        id: row
        objectName: "googleRow"
        width: root.width
        visible: google.exists
        accountColor: google.row.color ?? google.googleColor
        title: google.row.title ?? ""
        badge: google.row.badge ?? ""
        subtitle: google.row.subtitle ?? ""
        syncLine: google.row.syncLine ?? ""
        hasError: google.row.hasError ?? false
        errorBadge: google.texts.settings_calendars_sync_error ?? ""
        errorLine: google.row.errorLine ?? ""
        details: googleDetails

        UiOutlinedButton {
            objectName: "googleReconnect"
            visible: google.needsReauth
            label: google.texts.settings_google_reconnect ?? ""
            color: google.googleColor
            tapAction: () => google.reconnect()
        }
        Item {
            width: 34
            height: 34
            visible: !google.needsReauth
            UiGhostIconButton {
                objectName: "googleSync"
                anchors.fill: parent
                icon: google.syncing ? "" : "\ue145" // refresh-cw
                color: google.googleColor
                tooltip: google.texts.settings_google_sync ?? ""
                pressAction: google.syncing ? null : () => google.sync()
            }
            AuthSpinner {
                objectName: "googleSyncSpinner"
                anchors.centerIn: parent
                visible: google.syncing
                size: 16
                color: google.googleColor
            }
        }
        UiGhostIconButton {
            objectName: "googleEdit"
            icon: "\ue1f9" // pencil
            color: Theme.textMuted
            tooltip: google.texts.detail_comments_edit ?? ""
            pressAction: () => DialogLauncher.showGoogleCalendarEditDialog(root, root.connectionId)
        }
        UiGhostIconButton {
            objectName: "googleDisconnect"
            icon: "\ue19c" // unlink
            color: Theme.danger
            tooltip: google.texts.settings_calendars_disconnect ?? ""
            pressAction: () => root.disconnectRequested(root.connectionId)
        }
    }

    Component {
        id: googleDetails
        ColumnLayout {
            spacing: 0
            AccountWorkspaceChips {
                objectName: "googleChips"
                Layout.fillWidth: true
                accountKind: "google"
                accountId: root.connectionId
                calendar: true
            }
            CalendarAvailabilityToggle {
                objectName: "googleAvailability"
                Layout.topMargin: 4
                kind: "google"
                accountId: root.connectionId
            }
            UiOutlinedButton {
                objectName: "googleChoose"
                Layout.topMargin: 2
                label: google.chooseLabel
                leadingIcon: "\ue063" // calendar
                color: google.googleColor
                tapAction: () => DialogLauncher.showGoogleCalendarPicker(root, root.connectionId)
            }
        }
    }
}
