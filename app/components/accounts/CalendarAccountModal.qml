import QtQuick
import Kirt

// The window in which a CalDAV calendar is connected or edited: a movable card over a dimming
// layer, the form scrolling inside, the connection test at the left of the action row and
// Cancel and Save at its right. It closes once a save has finished, whatever its outcome; the
// account operation reports that itself.
UiDraggableDialog {
    id: root

    // The stored account to edit; empty for a new calendar.
    property string accountId
    readonly property CalendarAccountFormModel form: formModel

    CalendarAccountFormModel {
        id: formModel
        accountId: root.accountId
        windowHeight: root.height
        onCloseRequested: root.close()
    }

    icon: "\ue063" // calendar
    color: formModel.accountColor
    title: formModel.title
    wantedWidth: 540
    maxCardHeight: formModel.cardMaxHeight

    subtitle: Text {
        text: Tr.t("calendar_account_sync_caldav_calendar_daily", Tr.isGerman)
        elide: Text.ElideRight
        font: Theme.bodySmall
        color: Theme.textMuted
    }

    body: CalendarAccountForm {
        id: formView
        form: formModel
    }

    leadingAction: UiFilledButton {
        objectName: "calendarTestButton"
        label: Tr.t("calendar_account_test_connection", Tr.isGerman)
        leadingIcon: "\ue37f" // plug
        fillColor: Theme.alpha(Theme.primaryAccent, 0.12)
        textColor: Theme.primaryAccent
        spinning: formModel.testing
        busy: formModel.testing
        enabled: !formModel.testing
        tapAction: () => formModel.testConnection(formView.password())
    }

    actions: [
        DialogTextButton {
            objectName: "calendarCancelButton"
            label: Tr.t("cancel", Tr.isGerman)
            tapAction: () => root.close()
        },
        UiFilledButton {
            objectName: "calendarSaveButton"
            label: Tr.t("save", Tr.isGerman)
            spinning: formModel.saving
            busy: formModel.saving
            enabled: !formModel.saving
            tapAction: () => formModel.save(formView.password())
        }
    ]
}
