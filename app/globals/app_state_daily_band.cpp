/*
 * Forwards AppState's calls about the daily plan, day log, day notes and review marks to one
 * DailyBandController, which is built on first use and kept. The review settings go to the
 * preferences instead. The review calls do work of their own: dayReviewOf joins a day's plan, its
 * log and the nodes into one summary, and dayReviewDue compares those summaries for today and
 * yesterday. The rail day lives in the state itself and moves independently of the band's day
 * offset.
 */
#include "globals/app_state.h"

#include "functions/daily_band_layout.h"
#include "functions/date_utils.h"
#include "functions/day_review.h"
#include "globals/daily_band_controller.h"
#include "globals/preferences_controller.h"
#include "globals/state_callbacks.h"
#include "integrations/sync_coordinator.h"

#include <QCoroTask>

using namespace Qt::StringLiterals;

namespace kirt {

// Const because the const accessor dailyBand() calls it; the cast is needed since
// QPointer<AppState> and the callbacks work on a mutable state. _bandPlanStore is dereferenced
// here, so it has to be set before anything first touches the band.
std::unique_ptr<DailyBandController> AppState::_makeBandController() const
{
    // The controller gets callbacks into the state, never the state itself.
    auto *state = const_cast<AppState *>(this);
    const StateCallbacks shared = state->sharedCallbacks();
    // A QPointer turns null once the state is destroyed, so a callback that runs late gets a
    // fallback (the anonymous prefix, no pending rows) instead of reaching a dead object.
    const QPointer<AppState> self(state);
    DailyBandCallbacks callbacks;
    callbacks.notify = shared.notify;
    callbacks.reportError = shared.reportError;
    callbacks.workspaceId = shared.activeWorkspaceId;
    callbacks.userPrefix = [self] { return self ? self->_userPrefix() : u"u_anon_"_s; };
    callbacks.pendingRows = [self](const QString &kind) {
        return self ? self->sync().pendingPayloads(kind) : QList<QJsonObject>();
    };
    return std::make_unique<DailyBandController>(*state->_bandPlanStore, state->_bandStore, std::move(callbacks));
}

DailyBandController &AppState::dailyBand() const
{
    if (!_bandCtl)
        _bandCtl = _makeBandController();
    return *_bandCtl;
}

QDate AppState::dailyBandDay() const
{
    return dailyBand().dailyBandDay();
}

int AppState::dailyBandOffset() const
{
    return dailyBand().dayOffset();
}

QList<DailyBandEntry> AppState::dailyBandEntries()
{
    return dailyBand().dailyBandEntries();
}

QList<DailyBandEntry> AppState::dailyBandEntriesOf(const QDate &day)
{
    return dailyBand().dailyBandEntriesOf(day);
}

QSet<QString> AppState::dailyBandReleasedKeys()
{
    return dailyBand().dailyBandReleasedKeys();
}

QSet<QString> AppState::dailyBandCheckedKeys()
{
    return dailyBand().dailyBandCheckedKeys();
}

void AppState::planOnDailyBand(
    const QString &id, std::optional<qint64> atMin, std::optional<QString> beforeId, qint64 notBeforeMin)
{
    dailyBand().planOnDailyBand(id, atMin, std::move(beforeId), notBeforeMin);
}

void AppState::removeFromDailyBand(const QString &id)
{
    dailyBand().removeFromDailyBand(id);
}

void AppState::setDailyBandBreakPinned(const QString &id, bool pinned, int atMin)
{
    dailyBand().setDailyBandBreakPinned(id, pinned, atMin);
}

void AppState::setDailyBandBreakDone(const QString &id, bool done)
{
    dailyBand().setDailyBandBreakDone(id, done);
}

void AppState::setDailyBandReleased(const QStringList &keys, bool add)
{
    dailyBand().setDailyBandReleased(keys, add);
}

void AppState::setDailyBandChecked(const QStringList &keys, bool add)
{
    dailyBand().setDailyBandChecked(keys, add);
}

// Not range-checked here: the controller limits the value, so 9 reads back as 3 from
// dailyBandOffset().
void AppState::setDailyBandOffset(int days)
{
    dailyBand().setDailyBandOffset(days);
}

QList<DayLogEntry> AppState::dayLogOf(const QDate &day)
{
    return dailyBand().dayLogOf(day);
}

std::optional<QString> AppState::dayNoteOf(const QDate &day) const
{
    return dailyBand().dayNoteOf(day);
}

// Not a coroutine itself: it returns the controller's task, so awaiting the result waits for the
// controller's work.
QCoro::Task<void> AppState::setDayNote(QDate day, QString text)
{
    return dailyBand().setDayNote(day, text);
}

std::optional<QDateTime> AppState::dayReviewedAt(const QDate &day) const
{
    return dailyBand().dayReviewedAt(day);
}

QCoro::Task<void> AppState::setDayReviewed(QDate day, bool reviewed)
{
    return dailyBand().setDayReviewed(day, reviewed);
}

void AppState::parkFromReview(const QDate &day, const QString &id)
{
    dailyBand().parkFromReview(day, id);
}

void AppState::carryOverFromReview(const QDate &day, const QString &id)
{
    dailyBand().carryOverFromReview(day, id);
}

QCoro::Task<bool> AppState::loadReviewDay(QDate day)
{
    return dailyBand().loadReviewDay(day);
}

bool AppState::enableDayReview() const
{
    return preferences().settings().enableDayReview;
}

int AppState::dayReviewMin() const
{
    return int(preferences().settings().dayReviewMin);
}

void AppState::setEnableDayReview(bool on)
{
    preferences().setEnableDayReview(on);
}

void AppState::setDayReviewMin(int minute)
{
    preferences().setDayReviewMin(minute);
}

DayReview AppState::dayReviewOf(const QDate &day)
{
    // A task without an estimate of its own takes the estimates of its open subtasks.
    const auto minutesOf = [this](const Node &node) {
        // Missing estimates go in as nullopt, and open descendants of other kinds, such as notes,
        // are left out. Open subtasks of 20 and 25 minutes give a parent without an estimate 45.
        QList<std::optional<qint64>> parts;
        for (const Node &descendant : getOpenDescendants(node.id)) {
            if (descendant.kind == u"task")
                parts.append(descendant.estimateMin);
        }
        return dailyBandTaskMinutes(parts, node.estimateMin);
    };
    return dayReview(QDateTime(day, QTime(0, 0)), dailyBandEntriesOf(day), dayLogOf(day), minutesOf, nodes());
}

// Gives the day to review as an offset from today: 0 for today, -1 for yesterday, nullopt for
// neither.
std::optional<int> AppState::dayReviewDue()
{
    const bool enabled = enableDailyBand() && enableDayReview();
    if (!enabled)
        return std::nullopt;
    // Read once, so both dates and the minute check agree even if midnight passes during the call.
    const QDateTime now = clockNow();
    const QDate today = now.date();
    const QDate yesterday = today.addDays(-1);
    const DayReview todayReview = dayReviewOf(today);
    const DayReview yesterdayReview = dayReviewOf(yesterday);
    return dayReviewDueOffset(enabled, now, dayReviewMin(), todayReview.isEmpty(), dayReviewedAt(today).has_value(),
        yesterdayReview.isEmpty(), dayReviewedAt(yesterday).has_value());
}

// The new day is stored and the fitting invalidated before the notice goes out, so listeners that
// read back at once do not meet results for the old day.
void AppState::_moveRailDay(const QDateTime &day)
{
    _railDay = day;
    _invalidateFitting();
    _notify();
}

void AppState::nextDay()
{
    // Steps by calendar day, not by 24 hours, so the time of day survives a clock change.
    _moveRailDay(addCalendarDays(_railDay, 1));
}

void AppState::prevDay()
{
    _moveRailDay(addCalendarDays(_railDay, -1));
}

void AppState::resetToToday()
{
    _moveRailDay(clockNow());
}

} // namespace kirt
