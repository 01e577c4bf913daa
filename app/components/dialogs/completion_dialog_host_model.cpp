/*
 * Turns dialogs on screen into answers a coroutine can wait for. An ask prepares what its dialog
 * shows, then open() stores a fresh pending answer, names the dialog for the view and suspends the
 * caller. The view's handlers end in close(), which fills in the answer and resumes the caller at
 * once, inside the same call. An invalid QVariant stands for a dismissal and becomes an empty
 * optional. At most one answer is pending at a time.
 */
#include "completion_dialog_host_model.h"

#include "components/kit/date_picker_model.h"
#include "globals/text_lookup.h"
#include "models/node.h"
#include "partial_done_model.h"
#include "support/clock.h"

#include <QCoroTask>

#include <utility>

using namespace Qt::StringLiterals;

namespace kirt {

// Shared by the host and the suspended ask, so either may let go first. The answer starts out
// invalid, which already means dismissed.
struct CompletionDialogHostModel::PendingAnswer {
    std::coroutine_handle<> waiter;
    QVariant answer;
    bool ready = false;
};

class CompletionDialogHostModel::AnswerAwaiter {
public:
    explicit AnswerAwaiter(std::shared_ptr<PendingAnswer> pending) : _pending(std::move(pending)) {}
    bool await_ready() const noexcept { return _pending->ready; }
    void await_suspend(std::coroutine_handle<> waiter) noexcept { _pending->waiter = waiter; }
    QVariant await_resume() const { return _pending->answer; }

private:
    std::shared_ptr<PendingAnswer> _pending;
};

CompletionDialogHostModel::CompletionDialogHostModel(QObject *parent) :
    QObject(parent), _partialDone(new PartialDoneModel(this)), _datePicker(new DatePickerModel(this))
{
}

CompletionDialogHostModel::~CompletionDialogHostModel()
{
    // Unregistered before the waiter resumes, so a flow that runs on from here no longer finds
    // this host as the current asker.
    CompletionAsker::clearCurrent(this);
    // A flow still waiting for an answer ends as if the dialog had been dismissed.
    if (const std::shared_ptr<PendingAnswer> pending = std::exchange(_pending, nullptr)) {
        pending->ready = true;
        if (pending->waiter)
            pending->waiter.resume();
    }
}

void CompletionDialogHostModel::componentComplete()
{
    CompletionAsker::setCurrent(this);
}

CompletionDialogHostModel::AnswerAwaiter CompletionDialogHostModel::open(const QString &dialog)
{
    // The earlier ask runs on with an empty answer here, before the new pending answer is stored.
    if (_pending)
        close(QVariant());
    _pending = std::make_shared<PendingAnswer>();
    _dialog = dialog;
    emit changed();
    return AnswerAwaiter(_pending);
}

void CompletionDialogHostModel::close(const QVariant &answer)
{
    // Taken out of the member first, since the resumed flow may ask its next question before this
    // call returns, and that new pending answer has to stay.
    const std::shared_ptr<PendingAnswer> pending = std::exchange(_pending, nullptr);
    if (!pending)
        return;
    pending->answer = answer;
    pending->ready = true;
    // Cleared before the resume below, which may open the next dialog and set its name; clearing
    // later would wipe that name.
    _dialog.clear();
    emit changed();
    if (pending->waiter)
        pending->waiter.resume();
}

QCoro::Task<std::optional<bool>> CompletionDialogHostModel::ask(YesNoQuestion question)
{
    _question = std::move(question);
    const QVariant answer = co_await open(u"question"_s);
    if (!answer.isValid())
        co_return std::nullopt;
    co_return answer.toBool();
}

QCoro::Task<std::optional<PartialDoneResult>> CompletionDialogHostModel::askPartialDone(Node node)
{
    const bool german = TextLookup::instance()->isGerman();
    _partialDone->start(node, german, Clock::current().now().date());
    const QVariant answer = co_await open(u"partialDone"_s);
    if (!answer.isValid())
        co_return std::nullopt;
    co_return answer.value<PartialDoneResult>();
}

QCoro::Task<std::optional<PostponeChoice>> CompletionDialogHostModel::askPostpone(Node node)
{
    Q_UNUSED(node)
    const QVariant answer = co_await open(u"postpone"_s);
    if (!answer.isValid())
        co_return std::nullopt;
    co_return PostponeChoice(answer.toInt());
}

QCoro::Task<std::optional<QDate>> CompletionDialogHostModel::pickDate(WorkOnPickRange range)
{
    _datePicker->setRange(range.first, range.last, range.start, range.help, TextLookup::instance()->isGerman(),
                          Clock::current().now().date());
    const QVariant answer = co_await open(u"datePicker"_s);
    if (!answer.isValid())
        co_return std::nullopt;
    co_return answer.toDate();
}

void CompletionDialogHostModel::answerQuestion(bool yes)
{
    // An answer from a dialog that is no longer the one shown is ignored.
    if (_dialog == u"question")
        close(yes);
}

void CompletionDialogHostModel::confirmPartialDone()
{
    if (_dialog == u"partialDone")
        close(QVariant::fromValue(_partialDone->result()));
}

void CompletionDialogHostModel::choosePostpone(int choice)
{
    // The number comes from the view, so it is checked against the enum's 0 to 2 before
    // askPostpone() casts it back.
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
