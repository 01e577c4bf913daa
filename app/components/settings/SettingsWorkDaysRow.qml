import QtQuick
import QtQuick.Layouts
import Kirt

// The work days of the active workspace: seven chips from Monday on; a tap switches a day.
ColumnLayout {
    id: root

    spacing: 6

    SettingsGeneralModel { id: general }

    Text {
        text: general.texts.settings_work_days_label ?? ""
        font: Theme.styled(Theme.labelMedium, { weight: 600 })
        color: Theme.textMuted
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 6

        Repeater {
            model: general.workDays

            UiHoverSurface {
                id: chip
                required property var modelData

                objectName: "workDay_" + chip.modelData.day
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                implicitHeight: 32
                radius: Theme.radiusControl
                selected: chip.modelData.on
                selectedColor: general.dayOnFill
                tapAction: () => general.toggleDay(chip.modelData.day)

                background: Rectangle {
                    radius: Theme.radiusControl
                    color: chip.modelData.on ? general.dayOnFill : chip.hovered ? Theme.hoverFill : Theme.alpha(Theme.hoverFill, 0)
                    border.width: chip.modelData.on && !chip.visualFocus ? 0 : chip.visualFocus ? 1.5 : 1
                    border.color: chip.visualFocus ? Theme.primaryAccent : Theme.divider
                }

                Text {
                    text: chip.modelData.label
                    font: Theme.styled(Theme.labelMedium, { weight: chip.modelData.on ? 600 : 500, strikeout: !chip.modelData.on })
                    color: chip.modelData.on ? Theme.primaryAccent : Theme.alpha(Theme.textMuted, 0.7)
                }
            }
        }
    }
}
