#include "globals/app_state.h"

#include "app_translations.h"
#include "functions/attention.h"
#include "functions/date_utils.h"
#include "globals/account_controller.h"
#include "globals/app_messenger.h"
#include "integrations/supabase_board_store.h"
#include "integrations/supabase_task_session_store.h"
#include "models/node_comment.h"
#include "support/clock.h"

#include <QCoroTask>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// The postponement target `days` calendar days after base, at the same clock time to the second.
QDateTime movedByDays(const QDateTime &base, qint64 days)
{
    QDateTime whole = base;
    whole.setTime(QTime(base.time().hour(), base.time().minute(), base.time().second()));
    if (whole.timeSpec() == Qt::UTC)
        return whole.addDays(days);
    const QDateTime local = whole.toLocalTime();
    return QDateTime(local.date().addDays(days), local.time());
}

} // namespace

QCoro::Task<bool> AppState::logWorkSession(Node node, qint64 workedMin, std::optional<QDateTime> nextDate,
    std::optional<QString> note, std::optional<qint64> remainingMin)
{
    if (!node.isTaskOrGoal() || node.status != u"open")
        co_return false;
    const QPointer<AppState> self(this);
    const QList<Node> before = _nodeList;
    const QDateTime now = Clock::current().now();
    // The board the session was logged on; a switch or a sign-out meanwhile replaces it.
    const std::optional<QString> workspaceId = _activeWorkspaceId;
    const qint64 generation = _loadGeneration;
    const QString userId = _currentUserIdOrEmpty();
    const auto sameBoard = [&] {
        return _activeWorkspaceId == workspaceId && _loadGeneration == generation && _currentUserIdOrEmpty() == userId;
    };
    // The waiting edit is sent as it stands before the session, not dropped: the reload after the
    // session would otherwise lose it, and a later write would undo what the backend counted.
    const std::optional<Node> edited = _takePendingWrite(node.id);
    // A work session is its own undo step.
    saveSnapshot(true);

    if (const Node *current = findNodeById(node.id)) {
        Node logged = *current;
        if (!logged.startedAt)
            logged.startedAt = now;
        logged.workedMin = logged.workedMin.value_or(0) + workedMin;
        logged.lastWorkedAt = now;
        logged.touchedAt = now;
        logged.updatedAt = now;
        if (remainingMin) {
            logged.estimateOriginalMin = current->estimateOriginalMin ? current->estimateOriginalMin : current->estimateMin;
            logged.estimateMin = *remainingMin;
        }
        if (nextDate)
            logged.deferDate = *nextDate;
        QList<Node> next = _nodeList;
        next[current - _nodeList.constData()] = logged;
        _nodes(std::move(next));
        _notify();
    }

    try {
        if (edited) {
            co_await _flushNodeUpsert(*edited);
            if (!self)
                co_return false;
        }
        co_await _taskSessionStore->logSession(node.id, workedMin, nextDate, note, remainingMin, now.date());
    } catch (...) {
        if (!self)
            co_return false;
        _reportError(u"logging work session"_s, std::current_exception());
        if (sameBoard())
            _nodes(before);
        _lastError(u"app_state_error_log_session"_s);
        _notify();
        co_return false;
    }
    if (!self)
        co_return true;

    // The session is logged: what follows only refines the node, and a failure there is
    // reported without taking back a session the backend already holds.
    co_await _reloadNodesQuietly(u"reloading nodes after a work session"_s);
    if (!self)
        co_return true;
    if (nextDate) {
        const Node *reloaded = findNodeById(node.id);
        if (reloaded && reloaded->dueDate != nextDate) {
            Node moved = *reloaded;
            moved.dueDate = *nextDate;
            updateNode(moved);
        }
    }
    const QString trimmed = note.value_or(QString()).trimmed();
    // The comment belongs to the workspace of the session, also after a switch; under another
    // user's session it is not written at all.
    if (!trimmed.isEmpty() && workspaceId && _currentUserIdOrEmpty() == userId) {
        const QDateTime stamp = Clock::current().now();
        NodeComment comment;
        comment.id = u"comm-"_s + QString::number(stamp.toMSecsSinceEpoch());
        comment.workspaceId = *workspaceId;
        comment.nodeId = node.id;
        const QString userId = _currentUserIdOrEmpty();
        if (!userId.isEmpty())
            comment.userId = userId;
        const QString name = accountController().displayName.trimmed();
        const QString email = accountController().email.trimmed();
        comment.authorName = !name.isEmpty() ? name : !email.isEmpty() ? email : u"User"_s;
        comment.content = AppTranslations::t(u"progress_session_comment"_s, isGerman(),
            {{u"minutes"_s, formatMinutes(workedMin)}, {u"note"_s, trimmed}});
        comment.createdAt = stamp;
        comment.updatedAt = stamp;
        // Shown at once, not only after the next load.
        if (sameBoard()) {
            _comments.append(comment);
            _notify();
        }
        const QJsonObject commentRow = comment.toJson();
        try {
            co_await _boardStore->upsertNodeComment(commentRow);
        } catch (...) {
            if (self)
                _reportError(u"adding the work session's comment"_s, std::current_exception());
        }
    }
    co_return true;
}

QCoro::Task<void> AppState::postponeNode(Node node, qint64 days, std::optional<QDateTime> customDueDate)
{
    const QDateTime now = Clock::current().now();
    const QDateTime target = customDueDate ? *customDueDate : movedByDays(node.dueDate.value_or(now), days);

    Node moved = node;
    moved.dueDate = target;
    if (node.deadline) {
        const Node pulled = withWorkOnWithinDeadline(moved);
        if (pulled.dueDate != target) {
            const QDate pulledDay = localDateOf(*pulled.dueDate);
            const bool beforeToday = pulledDay < now.date();
            const bool notLater = node.dueDate && pulledDay <= localDateOf(*node.dueDate);
            if (beforeToday || notLater) {
                messenger().showSnackBar(AppTranslations::t(u"postpone_blocked_by_deadline"_s, isGerman(),
                                             {{u"date"_s, formatDayMonthYear(*node.deadline)}}),
                    _appearance.warningColor());
                co_return;
            }
            showWorkOnPulledNotice(pulled);
            moved = pulled;
        }
    }
    moved.deferDate = moved.dueDate;
    moved.deferCount = node.deferCount + 1;
    moved.touchedAt = now;
    moved.updatedAt = now;
    raiseHint(u"hint_postpone"_s);
    updateNode(moved);
}

void AppState::deferNode(Node node)
{
    postponeNode(std::move(node), 1);
}

} // namespace kirt
