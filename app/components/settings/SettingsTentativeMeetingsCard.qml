import QtQuick
import QtQuick.Layouts
import Kirt

// Whether tentatively accepted meetings take up time in the day's plan: the title, what it
// means, and the state word beside the switch.
SettingsCardFrame {
    id: root

    icon: "\ue304" // calendar-clock
    title: tentative.title

    SettingsTentativeMeetingsModel { id: tentative }

    Text {
        objectName: "tentativeDesc"
        Layout.fillWidth: true
        text: tentative.description
        wrapMode: Text.Wrap
        font: Theme.bodySmall
        color: Theme.textMuted
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        Text {
            objectName: "tentativeState"
            Layout.fillWidth: true
            text: tentative.stateLabel
            font: Theme.styled(Theme.bodyMedium, { weight: 600 })
            color: tentative.on ? tentative.primaryColor : Theme.textMuted
        }
        UiSwitch {
            objectName: "tentativeSwitch"
            checked: tentative.on
            onColor: tentative.primaryColor
            Accessible.role: Accessible.CheckBox
            Accessible.name: tentative.title
            Accessible.checked: tentative.on
            Keys.onReturnPressed: tentative.setOn(!tentative.on)
            Keys.onEnterPressed: tentative.setOn(!tentative.on)
            onToggled: (value) => tentative.setOn(value)
        }
    }
}
