#include "completion_dialog_host_model.h"

#include "date_picker_model.h"
#include "globals/text_lookup.h"
#include "models/node.h"
#include "partial_done_model.h"
#include "support/clock.h"

#include <QCoroSignal>
#include <QCoroTask>

#include <utility>

using namespace Qt::StringLiterals;

namespace kirt {

CompletionDialogHostModel::CompletionDialogHostModel(QObject *parent) :
    QObject(parent), _partialDone(new PartialDoneModel(this)), _datePicker(new DatePickerModel(this))
{
}

CompletionDialogHostModel::~CompletionDialogHostModel()
{
    CompletionAsker::clearCurrent(this);
    // A flow still waiting for an answer ends as if the dialog had been dismissed; the view is
    // going away with this model, so only the waiting flow hears of it.
    if (const quint64 ask = std::exchange(_openAsk, 0)) {
        _answers.insert(ask, QVariant());
        emit answered(ask);
    }
}

void CompletionDialogHostModel::componentComplete()
{
    CompletionAsker::setCurrent(this);
}

quint64 CompletionDialogHostModel::open(const QString &dialog)
{
    if (_openAsk)
        close(QVariant());
    _openAsk = ++_lastAsk;
    _dialog = dialog;
    emit changed();
    return _openAsk;
}

void CompletionDialogHostModel::close(const QVariant &answer)
{
    const quint64 ask = _openAsk;
    if (!ask)
        return;
    _openAsk = 0;
    _answers.insert(ask, answer);
    _dialog.clear();
    emit changed();
    emit answered(ask);
}

QCoro::Task<QVariant> CompletionDialogHostModel::answerOf(quint64 ask)
{
    while (!_answers.contains(ask)) {
        const quint64 closed = co_await qCoro(this, &CompletionDialogHostModel::answered);
        if (closed == ask)
            break;
    }
    co_return _answers.take(ask);
}

QCoro::Task<std::optional<bool>> CompletionDialogHostModel::ask(YesNoQuestion question)
{
    _question = std::move(question);
    const QVariant answer = co_await answerOf(open(u"question"_s));
    if (!answer.isValid())
        co_return std::nullopt;
    co_return answer.toBool();
}

QCoro::Task<std::optional<PartialDoneResult>> CompletionDialogHostModel::askPartialDone(Node node)
{
    const bool german = TextLookup::instance()->isGerman();
    _partialDone->start(node, german, Clock::current().now().date());
    const QVariant answer = co_await answerOf(open(u"partialDone"_s));
    if (!answer.isValid())
        co_return std::nullopt;
    co_return _partialDone->result();
}

QCoro::Task<std::optional<PostponeChoice>> CompletionDialogHostModel::askPostpone(Node node)
{
    Q_UNUSED(node)
    const QVariant answer = co_await answerOf(open(u"postpone"_s));
    if (!answer.isValid())
        co_return std::nullopt;
    co_return PostponeChoice(answer.toInt());
}

QCoro::Task<std::optional<QDate>> CompletionDialogHostModel::pickDate(WorkOnPickRange range)
{
    _datePicker->setRange(range, TextLookup::instance()->isGerman(), Clock::current().now().date());
    const QVariant answer = co_await answerOf(open(u"datePicker"_s));
    if (!answer.isValid())
        co_return std::nullopt;
    co_return answer.toDate();
}

void CompletionDialogHostModel::answerQuestion(bool yes)
{
    if (_dialog == u"question")
        close(yes);
}

void CompletionDialogHostModel::confirmPartialDone()
{
    if (_dialog == u"partialDone")
        close(true);
}

void CompletionDialogHostModel::choosePostpone(int choice)
{
    if (_dialog == u"postpone" && choice >= 0 && choice <= int(PostponeChoice::PickDate))
        close(choice);
}

void CompletionDialogHostModel::confirmDate()
{
    if (_dialog == u"datePicker")
        close(_datePicker->selectedDate());
}

void CompletionDialogHostModel::dismiss()
{
    close(QVariant());
}

} // namespace kirt
