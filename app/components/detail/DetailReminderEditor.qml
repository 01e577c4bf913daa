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
            // Counted, not the list itself: the pills stay the same items when the choice
            // changes, so the one chosen by keyboard keeps its focus.
            model: root.model.reminderPills.length
            UiPillButton {
                required property int index
                readonly property var pill: root.model.reminderPills[index]
                objectName: "reminderPill" + index
                label: pill.label
                selected: pill.selected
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
