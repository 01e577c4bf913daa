#pragma once

#include "completion_asker.h"
#include "components/kit/date_picker_model.h"
#include "partial_done_model.h"

#include <QColor>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QVariant>
#include <QtQmlIntegration/qqmlintegration.h>

#include <coroutine>
#include <memory>

namespace kirt {

// The asking side of the completion flows on screen: while it exists it is the flows' asker,
// shows one dialog at a time through its view and hands the answer back. A new question
// dismisses the one still open.
class CompletionDialogHostModel : public QObject, public QQmlParserStatus, public CompletionAsker {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // "", "question", "partialDone", "postpone" or "datePicker".
    Q_PROPERTY(QString dialog READ dialog NOTIFY changed)
    Q_PROPERTY(QString questionIcon READ questionIcon NOTIFY changed)
    Q_PROPERTY(QColor questionIconColor READ questionIconColor NOTIFY changed)
    Q_PROPERTY(QString questionTitle READ questionTitle NOTIFY changed)
    Q_PROPERTY(QString questionBody READ questionBody NOTIFY changed)
    Q_PROPERTY(QString questionNo READ questionNo NOTIFY changed)
    Q_PROPERTY(QString questionYes READ questionYes NOTIFY changed)
    Q_PROPERTY(bool questionNoIsDanger READ questionNoIsDanger NOTIFY changed)
    Q_PROPERTY(kirt::PartialDoneModel *partialDone READ partialDone CONSTANT)
    Q_PROPERTY(kirt::DatePickerModel *datePicker READ datePicker CONSTANT)
public:
    explicit CompletionDialogHostModel(QObject *parent = nullptr);
    ~CompletionDialogHostModel() override;

    void classBegin() override {}
    void componentComplete() override;

    QString dialog() const { return _dialog; }
    QString questionIcon() const { return _question.icon; }
    QColor questionIconColor() const { return _question.iconColor; }
    QString questionTitle() const { return _question.title; }
    QString questionBody() const { return _question.body; }
    QString questionNo() const { return _question.noLabel; }
    QString questionYes() const { return _question.yesLabel; }
    bool questionNoIsDanger() const { return _question.noIsDanger; }
    PartialDoneModel *partialDone() const { return _partialDone; }
    DatePickerModel *datePicker() const { return _datePicker; }

    QCoro::Task<std::optional<bool>> ask(YesNoQuestion question) override;
    QCoro::Task<std::optional<PartialDoneResult>> askPartialDone(Node node) override;
    QCoro::Task<std::optional<PostponeChoice>> askPostpone(Node node) override;
    QCoro::Task<std::optional<QDate>> pickDate(WorkOnPickRange range) override;

    // The view's answers; each closes the dialog on screen.
    Q_INVOKABLE void answerQuestion(bool yes);
    Q_INVOKABLE void confirmPartialDone();
    // 0: one day, 1: two days, 2: pick a date.
    Q_INVOKABLE void choosePostpone(int choice);
    Q_INVOKABLE void confirmDate();
    // A tap outside, Escape or the close button.
    Q_INVOKABLE void dismiss();

signals:
    void changed();

private:
    struct PendingAnswer;
    class AnswerAwaiter;

    // Shows the dialog and waits for its answer; an invalid answer means it was dismissed. The
    // waiting ask reads only the answer when it resumes, never the host, which may be gone.
    AnswerAwaiter open(const QString &dialog);
    void close(const QVariant &answer);

    QString _dialog;
    YesNoQuestion _question;
    PartialDoneModel *_partialDone = nullptr;
    DatePickerModel *_datePicker = nullptr;
    std::shared_ptr<PendingAnswer> _pending;
};

} // namespace kirt
