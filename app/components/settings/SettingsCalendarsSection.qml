import QtQuick
import QtQuick.Layouts
import Kirt

// The "calendars" settings page: the integration card with "Sync all", the tentative-meetings
// card, the series rules, then the connected calendars (Microsoft 365, the Google accounts, the
// CalDAV accounts) with their connect buttons; with none, an empty state. New and edited CalDAV
// accounts open the account window; a disconnect or a removal asks first.
ColumnLayout {
    id: root

    spacing: 16

    SettingsCalendarsSectionModel {
        id: calendars
        objectName: "calendarsPageModel"
    }

    SettingsCardFrame {
        objectName: "calendarsIntegrationCard"
        Layout.fillWidth: true
        icon: "\ue063" // calendar
        title: calendars.texts.settings_calendars_calendar_integration ?? ""
        trailing: calendars.showSyncAll ? syncAllButton : null

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            UiIcon {
                glyph: "\ue1ff" // shield-check
                size: 16
                color: Theme.success
            }
            Text {
                objectName: "calendarsSecured"
                Layout.fillWidth: true
                text: calendars.texts.settings_calendars_credentials_encrypted_secured_aes ?? ""
                wrapMode: Text.Wrap
                font: Theme.bodySmall
                color: Theme.success
            }
        }
    }

    Component {
        id: syncAllButton
        UiOutlinedButton {
            objectName: "calendarsSyncAll"
            label: calendars.syncAllLabel
            leadingIcon: "\ue145" // refresh-cw
            color: calendars.primaryColor
            enabled: !calendars.syncing
            spinning: calendars.syncing
            tapAction: () => calendars.syncAll()
        }
    }

    SettingsTentativeMeetingsCard {
        objectName: "tentativeCard"
        Layout.fillWidth: true
    }

    SettingsSeriesRulesCard {
        objectName: "seriesRulesCard"
        Layout.fillWidth: true
    }

    SettingsCardFrame {
        objectName: "calendarsConnectionsCard"
        Layout.fillWidth: true
        icon: "\ue063" // calendar
        title: calendars.connectionsTitle

        Flow {
            Layout.fillWidth: true
            spacing: 8
            UiFilledButton {
                objectName: "calendarsConnectM365"
                visible: calendars.showM365Connect
                label: calendars.texts.settings_calendars_microsoft_365 ?? ""
                leadingIcon: "\ue13d" // plus
                fillColor: calendars.m365Color
                textColor: "white"
                tapAction: () => calendars.connectM365()
            }
            UiFilledButton {
                objectName: "calendarsConnectGoogle"
                label: calendars.texts.settings_calendars_google ?? ""
                leadingIcon: "\ue13d" // plus
                fillColor: calendars.googleColor
                textColor: "white"
                tapAction: () => calendars.connectGoogle()
            }
            UiFilledButton {
                objectName: "calendarsAddCalDav"
                label: calendars.texts.settings_calendars_caldav_calendar ?? ""
                leadingIcon: "\ue13d" // plus
                fillColor: calendars.primaryColor
                textColor: calendars.onPrimaryColor
                tapAction: () => AccountWindows.openCalendarAccount(root, "")
            }
        }

        SettingsAccountRow {
            id: m365Row
            objectName: "m365CalendarRow"
            Layout.fillWidth: true
            visible: calendars.hasM365
            accountColor: calendars.m365Row.color ?? calendars.m365Color
            title: calendars.m365Row.title ?? ""
            badge: calendars.m365Row.badge ?? ""
            subtitle: calendars.m365Row.subtitle ?? ""
            syncLine: calendars.m365Row.syncLine ?? ""
            hasError: calendars.m365Row.hasError ?? false
            errorBadge: calendars.texts.settings_calendars_sync_error ?? ""
            errorLine: calendars.m365Row.errorLine ?? ""
            details: calendars.hasM365 ? m365Details : null

            Item {
                width: 34
                height: 34
                UiGhostIconButton {
                    objectName: "m365Sync"
                    anchors.fill: parent
                    icon: calendars.m365Syncing ? "" : "\ue145" // refresh-cw
                    color: calendars.m365Color
                    tooltip: calendars.texts.settings_calendars_sync_microsoft_365 ?? ""
                    pressAction: calendars.m365Syncing ? null : () => calendars.syncM365()
                }
                AuthSpinner {
                    objectName: "m365SyncSpinner"
                    anchors.centerIn: parent
                    visible: calendars.m365Syncing
                    size: 16
                    color: calendars.m365Color
                }
            }
            UiGhostIconButton {
                objectName: "m365Edit"
                icon: "\ue1f9" // pencil
                color: Theme.textMuted
                tooltip: calendars.texts.detail_comments_edit ?? ""
                pressAction: () => DialogLauncher.showM365CalendarEditDialog(root)
            }
            UiGhostIconButton {
                objectName: "m365Disconnect"
                icon: "\ue19c" // unlink
                color: Theme.danger
                tooltip: calendars.texts.settings_calendars_disconnect ?? ""
                pressAction: () => calendars.askM365Disconnect()
            }
        }

        Component {
            id: m365Details
            ColumnLayout {
                spacing: 0
                AccountWorkspaceChips {
                    objectName: "m365CalendarChips"
                    Layout.fillWidth: true
                    accountKind: "m365"
                    accountId: calendars.m365Id
                    calendar: true
                }
                CalendarAvailabilityToggle {
                    objectName: "m365Availability"
                    Layout.topMargin: 4
                    kind: "m365"
                    accountId: ""
                }
            }
        }

        Repeater {
            model: calendars.googleIds

            SettingsGoogleAccountRow {
                id: googleRow
                required property var modelData
                required property int index

                objectName: "googleRow_" + googleRow.index
                Layout.fillWidth: true
                connectionId: googleRow.modelData
                onDisconnectRequested: (id) => calendars.askGoogleDisconnect(id)
            }
        }

        Repeater {
            model: calendars.calDavRows

            SettingsAccountRow {
                id: calDavRow
                required property var modelData
                required property int index

                objectName: "calDavRow_" + calDavRow.index
                Layout.fillWidth: true
                accountColor: calDavRow.modelData.color
                title: calDavRow.modelData.title
                badge: calDavRow.modelData.badge
                subtitle: calDavRow.modelData.subtitle
                syncLine: calDavRow.modelData.syncLine
                hasError: calDavRow.modelData.hasError
                errorBadge: calendars.texts.settings_calendars_sync_error ?? ""
                errorLine: calDavRow.modelData.errorLine
                details: calDavRow.modelData.hasId ? calDavDetails : null

                Component {
                    id: calDavDetails
                    ColumnLayout {
                        spacing: 0
                        AccountWorkspaceChips {
                            objectName: "calDavChips"
                            Layout.fillWidth: true
                            accountKind: "calendar"
                            accountId: calDavRow.modelData.id
                        }
                        CalendarAvailabilityToggle {
                            objectName: "calDavAvailability"
                            kind: "calendar"
                            accountId: calDavRow.modelData.id
                        }
                    }
                }

                Item {
                    width: 34
                    height: 34
                    UiGhostIconButton {
                        objectName: "calDavSync"
                        anchors.fill: parent
                        icon: calDavRow.modelData.isSyncing ? "" : "\ue145" // refresh-cw
                        color: calendars.primaryColor
                        tooltip: calendars.texts.settings_calendars_sync_calendar ?? ""
                        pressAction: calDavRow.modelData.isSyncing ? null
                            : () => calendars.syncCalendar(calDavRow.index, calDavRow.modelData.id)
                    }
                    AuthSpinner {
                        objectName: "calDavSyncSpinner"
                        anchors.centerIn: parent
                        visible: calDavRow.modelData.isSyncing
                        size: 16
                        color: calendars.primaryColor
                    }
                }
                UiGhostIconButton {
                    objectName: "calDavEdit"
                    icon: "\ue1f9" // pencil
                    color: Theme.textMuted
                    tooltip: calendars.texts.detail_comments_edit ?? ""
                    pressAction: () => AccountWindows.openCalendarAccount(root, calDavRow.modelData.id)
                }
                UiGhostIconButton {
                    objectName: "calDavRemove"
                    icon: "\ue18e" // trash-2
                    color: Theme.danger
                    tooltip: calendars.texts.settings_calendars_delete ?? ""
                    pressAction: () => calendars.askCalDavRemoval(calDavRow.index, calDavRow.modelData.id)
                }
            }
        }

        ColumnLayout {
            objectName: "calendarsEmpty"
            Layout.fillWidth: true
            visible: calendars.showEmpty
            spacing: 6
            UiIcon {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 12
                glyph: "\ue063" // calendar
                size: 40
                color: Theme.alpha(Theme.textMuted, 0.5)
            }
            Text {
                objectName: "calendarsEmptyTitle"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: calendars.texts.settings_calendars_calendar_connected_yet ?? ""
                wrapMode: Text.Wrap
                font: Theme.styled(Theme.bodyMedium, { weight: 600 })
                color: Theme.textPrimary
            }
            Text {
                Layout.fillWidth: true
                Layout.bottomMargin: 12
                horizontalAlignment: Text.AlignHCenter
                text: calendars.texts.settings_calendars_choose_calendar_type_connect ?? ""
                wrapMode: Text.Wrap
                font: Theme.bodySmall
                color: Theme.textMuted
            }
        }
    }

    Loader {
        objectName: "calendarsQuestion"
        active: calendars.questionOpen
        sourceComponent: SettingsRemoveAccountDialog {
            title: calendars.questionTitle
            text: calendars.questionText
            confirmLabel: calendars.questionConfirm
            onAnswered: (yes) => calendars.answerQuestion(yes)
        }
    }
}
