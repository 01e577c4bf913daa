#pragma once

#include "completion_asker.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace kirt {

class AppState;

// The view that started a flow. A flow that waited (for the backend, for a dialog) goes on only
// while that view still exists; a flow started without a view always goes on.
struct CallerView {
    CallerView(QObject *view = nullptr) : _view(view), _watched(view != nullptr) {}
    bool alive() const { return !_watched || !_view.isNull(); }

private:
    QPointer<QObject> _view;
    bool _watched = false;
};

// The one action behind every "done" check control: reopens a done node; otherwise completes it
// with its subtasks and, when that leaves the parent with every child done, asks whether to
// complete the parent too, one level at a time up the tree. `asker` null: the dialog host.
QCoro::Task<void> toggleDoneWithPrompt(AppState &state, QString nodeId);
QCoro::Task<void> toggleDoneWithPrompt(AppState &state, QString nodeId, CompletionAsker *asker, CallerView caller);

// Records a work session on an open task or goal through the partial-done dialog.
QCoro::Task<void> showPartialDoneDialog(AppState &state, QString nodeId, CompletionAsker *asker = nullptr);

// Offers +1 day, +2 days or a picked date and postpones the node accordingly; asks first whether
// a task postponed four times or more is still relevant.
QCoro::Task<void> showPostponeDialog(AppState &state, QString nodeId, CompletionAsker *asker = nullptr,
    CallerView caller = {});
// The board's one-day postpone: at once below four postponements, else after the relevance
// question (delete on "Delete task", nothing when dismissed).
QCoro::Task<void> deferWithRelevanceCheck(AppState &state, QString nodeId, CompletionAsker *asker = nullptr);
// Whether a task postponed that often is still relevant: false deletes it, true postpones, none
// when dismissed.
QCoro::Task<std::optional<bool>> showPostponeRelevanceDialog(AppState &state, CompletionAsker *asker = nullptr);

// When a subtask gets an effort while its parent still carries one of its own (and no other
// child has one), asks whether to remove the parent's effort, and removes it on yes. True when
// it was removed.
QCoro::Task<bool> maybePromptRemoveParentDuration(AppState &state, qint64 childEffort, Node parent,
    std::optional<QString> currentSubtaskId = std::nullopt, CompletionAsker *asker = nullptr);

// The days a work-on date may be picked on: from `earliest` (else a year back) to the deadline's
// day (else two years ahead), starting on `current` pulled into that range. None when a deadline
// before `earliest` leaves no day.
std::optional<WorkOnPickRange> workOnPickRange(const std::optional<QDateTime> &deadline, bool isGerman,
    const std::optional<QDate> &current, const std::optional<QDate> &earliest, const QDate &today);
// Picks a work-on date within that range: the picked day at local midnight, none when cancelled
// or when no day can be offered.
QCoro::Task<std::optional<QDateTime>> pickWorkOnDate(std::optional<QDateTime> deadline, bool isGerman,
    std::optional<QDate> current = std::nullopt, std::optional<QDate> earliest = std::nullopt,
    CompletionAsker *asker = nullptr);

} // namespace kirt
