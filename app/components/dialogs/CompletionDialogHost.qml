import QtQuick
import Kirt

// Placed once over the home page: shows the dialog that a completion flow asks for and hands the
// answer back to it.
Item {
    id: root

    readonly property CompletionDialogHostModel host: hostModel

    CompletionDialogHostModel { id: hostModel }

    CompletionQuestionDialog {
        objectName: "questionDialog"
        shown: hostModel.dialog === "question"
        icon: hostModel.questionIcon
        iconColor: hostModel.questionIconColor
        title: hostModel.questionTitle
        bodyText: hostModel.questionBody
        noLabel: hostModel.questionNo
        yesLabel: hostModel.questionYes
        noIsDanger: hostModel.questionNoIsDanger
        onAnswered: yes => hostModel.answerQuestion(yes)
        onDismissed: hostModel.dismiss()
    }

    PartialDoneDialog {
        objectName: "partialDoneDialog"
        shown: hostModel.dialog === "partialDone"
        model: hostModel.partialDone
        onConfirmed: hostModel.confirmPartialDone()
        onDismissed: hostModel.dismiss()
    }

    PostponeDialog {
        objectName: "postponeDialog"
        shown: hostModel.dialog === "postpone"
        onChosen: choice => hostModel.choosePostpone(choice)
        onDismissed: hostModel.dismiss()
    }

    UiDatePicker {
        objectName: "datePickerDialog"
        shown: hostModel.dialog === "datePicker"
        model: hostModel.datePicker
        onAccepted: hostModel.confirmDate()
        onDismissed: hostModel.dismiss()
    }
}
