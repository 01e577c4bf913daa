import QtQuick
import Kirt

// The reminder editor: one pill per choice (none, on the day, 1, 2 and 7 days before), and a
// hint while reminder mails are off in the settings; a choice is stored all the same.
Column {
    id: root

    property DetailPropertiesModel model: DetailPropertiesModel {}

    spacing: 6

    Flow {
        width: root.width
        spacing: 6
        Repeater {
            model: root.model.reminderPills
            UiPillButton {
                required property var modelData
                required property int index
                objectName: "reminderPill" + index
                label: modelData.label
                selected: modelData.selected
                tapAction: () => root.model.chooseReminder(index)
            }
        }
    }

    Text {
        objectName: "reminderHint"
        visible: root.model.showReminderHint
        width: root.width
        text: Tr.t("detail_reminder_disabled_hint", Tr.isGerman)
        wrapMode: Text.Wrap
        font: Theme.bodySmall
        color: root.model.mutedColor
    }
}
