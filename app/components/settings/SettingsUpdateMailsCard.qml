import QtQuick
import QtQuick.Layouts
import Kirt

// Whether the user wants mail about what is new; an unanswered choice shows as off.
SettingsCardFrame {
    id: root

    icon: "\ue235" // megaphone
    title: general.texts.settings_update_mails_title ?? ""

    SettingsGeneralModel { id: general }

    SettingsSwitchRow {
        objectName: "updateMailsRow"
        Layout.fillWidth: true
        title: general.texts.settings_update_mails_label ?? ""
        description: general.texts.settings_update_mails_desc ?? ""
        checked: general.updateMailsOn
        onToggled: (value) => general.setUpdateMails(value)
    }
}
