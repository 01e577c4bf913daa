import QtQuick
import Kirt

// The window in which a mailbox is connected or edited: a movable card over a dimming layer,
// the form scrolling inside, the connection test at the left of the action row and Cancel and
// Save at its right.
UiDraggableDialog {
    id: root

    // The stored account to edit; empty for a new mailbox.
    property string accountId
    readonly property EmailAccountFormModel form: formModel

    EmailAccountFormModel {
        id: formModel
        accountId: root.accountId
        windowHeight: root.height
        onCloseRequested: root.close()
    }

    icon: "\ue10f" // mail
    color: formModel.accountColor
    title: formModel.title
    wantedWidth: 560
    maxCardHeight: formModel.cardMaxHeight

    body: EmailAccountForm {
        id: formView
        form: formModel
    }

    leadingAction: UiFilledButton {
        objectName: "mailTestButton"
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
            objectName: "mailCancelButton"
            label: Tr.t("cancel", Tr.isGerman)
            tapAction: () => root.close()
        },
        UiFilledButton {
            objectName: "mailSaveButton"
            label: formModel.saveLabel
            spinning: formModel.saving
            busy: formModel.saving
            enabled: formModel.saveEnabled
            tapAction: () => formModel.save(formView.password())
        }
    ]
}
