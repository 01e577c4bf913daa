import QtQuick
import QtQuick.Layouts
import Kirt

// The active workspace's work window: start and end lists, the preset windows, the work days
// and the switch of the board's outline of what still fits into today.
SettingsCardFrame {
    id: root

    icon: "\ue087" // clock
    title: general.texts.settings_work_hours_work_hours_daily_capacity ?? ""
    trailing: Component {
        Rectangle {
            objectName: "workspacePill"
            implicitWidth: Math.min(pillText.implicitWidth + 16, 240)
            implicitHeight: pillText.implicitHeight + 6
            radius: height / 2
            color: Theme.hoverFill
            Text {
                id: pillText
                objectName: "workspacePillText"
                anchors.centerIn: parent
                width: parent.width - 16
                horizontalAlignment: Text.AlignHCenter
                text: general.workspacePill
                elide: Text.ElideRight
                font: Theme.styled(Theme.labelSmall, { weight: 600 })
                color: Theme.textMuted
            }
        }
    }

    SettingsGeneralModel { id: general }

    RowLayout {
        Layout.fillWidth: true
        spacing: 12

        ColumnLayout {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            spacing: 6
            Text {
                text: general.texts.settings_work_hours_start_time ?? ""
                font: Theme.styled(Theme.labelMedium, { weight: 600 })
                color: Theme.textMuted
            }
            UiDropdownField {
                objectName: "startHour"
                Layout.fillWidth: true
                labels: general.startHourLabels
                currentIndex: general.startIndex
                onPicked: (index) => general.pickStartIndex(index)
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            spacing: 6
            Text {
                text: general.texts.settings_work_hours_end_time ?? ""
                font: Theme.styled(Theme.labelMedium, { weight: 600 })
                color: Theme.textMuted
            }
            UiDropdownField {
                objectName: "endHour"
                Layout.fillWidth: true
                labels: general.endHourLabels
                currentIndex: general.endIndex
                onPicked: (index) => general.pickEndIndex(index)
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 5

        Repeater {
            model: general.presets

            UiHoverSurface {
                id: preset
                required property var modelData
                required property int index

                objectName: "preset_" + preset.index
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                implicitHeight: 32
                radius: Theme.radiusControl
                selected: preset.modelData.selected
                selectedColor: general.selectedFill
                tapAction: () => general.pickPreset(preset.index)

                Text {
                    width: preset.availableWidth
                    horizontalAlignment: Text.AlignHCenter
                    text: preset.modelData.label
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: Theme.styled(Theme.labelMedium, { weight: preset.modelData.selected ? 600 : 500 })
                    color: preset.modelData.selected ? Theme.textPrimary : Theme.textMuted
                }
            }
        }
    }

    SettingsWorkDaysRow {
        Layout.fillWidth: true
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 12

        Rectangle {
            implicitWidth: 32
            implicitHeight: 32
            radius: Theme.radiusControl
            color: general.outlineOn ? Theme.alpha(Theme.primary, 0.12) : Theme.hoverFill
            UiIcon {
                anchors.centerIn: parent
                glyph: "\ue1bf" // gauge
                size: 16
                color: general.outlineOn ? Theme.primary : Theme.textMuted
            }
        }
        Text {
            Layout.fillWidth: true
            text: general.texts.settings_work_hours_highlight_daily_capacity_outline ?? ""
            wrapMode: Text.Wrap
            font: Theme.styled(Theme.bodyMedium, { weight: 600 })
            color: Theme.textPrimary
        }
        UiSwitch {
            objectName: "outlineSwitch"
            checked: general.outlineOn
            onToggled: (value) => general.setOutline(value)
        }
    }
}
