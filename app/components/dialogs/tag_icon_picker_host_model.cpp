#include "components/dialogs/tag_icon_picker_host_model.h"

#include <QCoroTask>
#include <QPointer>

#include <algorithm>
#include <coroutine>

namespace kirt {
namespace {

QPointer<TagIconPickerHostModel> currentHost;

} // namespace

double tagIconDialogContentWidth(double windowWidth) { return std::clamp(windowWidth - 48, 280.0, 400.0); }

struct TagIconPickerHostModel::PendingAnswer {
    std::coroutine_handle<> waiter;
    std::optional<QString> answer;
    bool ready = false;
};

class TagIconPickerHostModel::AnswerAwaiter {
public:
    explicit AnswerAwaiter(std::shared_ptr<PendingAnswer> pending) : _pending(std::move(pending)) {}
    bool await_ready() const noexcept { return _pending->ready; }
    void await_suspend(std::coroutine_handle<> waiter) noexcept { _pending->waiter = waiter; }
    std::optional<QString> await_resume() const { return _pending->answer; }

private:
    std::shared_ptr<PendingAnswer> _pending;
};

TagIconPickerHostModel::TagIconPickerHostModel(QObject *parent)
    : QObject(parent)
{
}

TagIconPickerHostModel::~TagIconPickerHostModel()
{
    if (currentHost == this)
        currentHost = nullptr;
    // A caller still waiting ends as if the dialog had been closed.
    if (const std::shared_ptr<PendingAnswer> pending = std::exchange(_pending, nullptr)) {
        pending->ready = true;
        if (pending->waiter)
            pending->waiter.resume();
    }
}

void TagIconPickerHostModel::componentComplete() { currentHost = this; }

TagIconPickerHostModel *TagIconPickerHostModel::active() { return currentHost; }

QCoro::Task<std::optional<QString>> TagIconPickerHostModel::ask(QString current)
{
    if (_pending)
        _close(std::nullopt);
    _current = current;
    _pending = std::make_shared<PendingAnswer>();
    AnswerAwaiter awaiter(_pending);
    emit changed();
    // The answer is read from the shared record, never from this host, which may be gone.
    std::optional<QString> answer = co_await awaiter;
    co_return answer;
}

// Both answers arrive from inside the dialog's own handlers; the dialog is taken down on the
// next turn of the event loop, never while one of its handlers still runs.
void TagIconPickerHostModel::pick(const QString &name)
{
    if (name.isEmpty())
        return;
    QMetaObject::invokeMethod(this, [this, name] { _close(name); }, Qt::QueuedConnection);
}

void TagIconPickerHostModel::dismiss()
{
    QMetaObject::invokeMethod(this, [this] { _close(std::nullopt); }, Qt::QueuedConnection);
}

void TagIconPickerHostModel::_close(std::optional<QString> answer)
{
    const std::shared_ptr<PendingAnswer> pending = std::exchange(_pending, nullptr);
    if (!pending)
        return;
    pending->answer = std::move(answer);
    pending->ready = true;
    emit changed();
    if (pending->waiter)
        pending->waiter.resume();
}

QCoro::Task<std::optional<QString>> showTagIconPicker(QString current)
{
    TagIconPickerHostModel *host = TagIconPickerHostModel::active();
    if (!host)
        co_return std::nullopt;
    std::optional<QString> picked = co_await host->ask(current);
    co_return picked;
}

} // namespace kirt
