import QtQuick
import QtQuick.Layouts
import Kirt

// The day review: whether the daily plan offers it by itself, and from which hour of the
// evening. The hours are hidden while it is off; the stored minute stays.
SettingsCardFrame {
    id: root

    readonly property SettingsDayReviewModel model: review

    icon: "\ue1f5" // history
    title: review.texts.settings_day_review_title ?? ""

    SettingsDayReviewModel {
        id: review
        objectName: "dayReviewModel"
    }

    Text {
        objectName: "dayReviewDescription"
        Layout.fillWidth: true
        text: review.texts.settings_day_review_desc ?? ""
        wrapMode: Text.Wrap
        font: Theme.bodySmall
        color: Theme.textMuted
    }
    SettingsSwitchRow {
        objectName: "dayReviewRow"
        Layout.fillWidth: true
        title: review.texts.settings_day_review_switch ?? ""
        checked: review.enabled
        onToggled: value => review.setEnabled(value)
    }
    Text {
        objectName: "dayReviewTimeLabel"
        visible: review.enabled
        text: review.texts.settings_day_review_time ?? ""
        font: Theme.styled(Theme.labelMedium, { weight: 600 })
        color: Theme.textMuted
    }
    Flow {
        objectName: "dayReviewHours"
        Layout.fillWidth: true
        visible: review.enabled
        spacing: 8

        Repeater {
            model: review.chips

            UiHoverSurface {
                id: chip
                required property var modelData

                objectName: "reviewHour_" + chip.modelData.hour
                implicitHeight: 30
                horizontalPadding: 12
                radius: Theme.radiusControl
                selected: chip.modelData.selected
                selectedColor: Theme.accentFill
                tapAction: () => review.pickHour(chip.modelData.hour)

                background: Rectangle {
                    radius: Theme.radiusControl
                    color: chip.fillColor
                    border.width: chip.visualFocus ? 1.5 : chip.modelData.selected ? 0 : 1
                    border.color: chip.visualFocus ? Theme.primaryAccent : Theme.divider
                }

                Text {
                    text: chip.modelData.label
                    font: Theme.styled(Theme.labelMedium, { weight: chip.modelData.selected ? 600 : 500 })
                    color: chip.modelData.selected ? Theme.primaryAccent : Theme.textPrimary
                }
            }
        }
    }
}
