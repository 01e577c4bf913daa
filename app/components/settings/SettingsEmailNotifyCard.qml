import QtQuick
import QtQuick.Layouts
import Kirt

// The reminder mails: reminders before deadlines, the daily list of overdue tasks and the hour
// at which such mail goes out.
SettingsCardFrame {
    id: root

    icon: "\ue10f" // mail
    title: general.texts.settings_email_notify_title ?? ""

    SettingsGeneralModel { id: general }

    Text {
        Layout.fillWidth: true
        text: general.texts.settings_email_notify_desc ?? ""
        wrapMode: Text.Wrap
        font: Theme.bodySmall
        color: Theme.textMuted
    }
    SettingsSwitchRow {
        objectName: "remindersRow"
        Layout.fillWidth: true
        title: general.texts.settings_email_notify_reminders ?? ""
        description: general.texts.settings_email_notify_reminders_desc ?? ""
        checked: general.emailTaskReminders
        onToggled: (value) => general.setEmailTaskReminders(value)
    }
    SettingsSwitchRow {
        objectName: "overdueRow"
        Layout.fillWidth: true
        title: general.texts.settings_email_notify_overdue ?? ""
        description: general.texts.settings_email_notify_overdue_desc ?? ""
        checked: general.emailOverdueDigest
        onToggled: (value) => general.setEmailOverdueDigest(value)
    }
    Text {
        text: general.texts.settings_email_notify_hour ?? ""
        font: Theme.styled(Theme.labelMedium, { weight: 600 })
        color: Theme.textMuted
    }
    Flow {
        Layout.fillWidth: true
        spacing: 6

        Repeater {
            model: general.notifyHours

            UiHoverSurface {
                id: chip
                required property var modelData

                objectName: "notifyHour_" + chip.modelData.hour
                implicitHeight: 30
                horizontalPadding: 12
                radius: Theme.radiusControl
                selected: chip.modelData.selected
                selectedColor: general.selectedFill
                tapAction: () => general.pickNotifyHour(chip.modelData.hour)

                background: Rectangle {
                    radius: Theme.radiusControl
                    color: chip.fillColor
                    border.width: chip.visualFocus ? 1.5 : chip.modelData.selected ? 0 : 1
                    border.color: chip.visualFocus ? Theme.primaryAccent : Theme.divider
                }

                Text {
                    text: chip.modelData.label
                    font: Theme.styled(Theme.labelMedium, { weight: chip.modelData.selected ? 600 : 500 })
                    color: Theme.textPrimary
                }
            }
        }
    }
}
