/*
 * Works out how many minutes of a day are free for work, which ranked tasks fit into them, how
 * fast work gets done and which deadlines are at risk. Work hours and availability meetings give
 * the free minutes; together with completed nodes these give the throughput, whose factor scales
 * the outlook and, if switched on, the fitting. Throughput and fitting are memoised in
 * CapacityMemo: each is checked against the inputs it was built from, and the invalidate methods
 * cover the rest. _loadVelocityHistory brings in past completions and stored free minutes, then
 * drops both memos.
 */
#include "globals/app_state.h"

#include "app_translations.h"

#include "functions/busy_time.h"
#include "functions/daily_band.h"
#include "functions/date_utils.h"
#include "functions/insights.h"
#include "functions/ranking.h"
#include "functions/throughput.h"
#include "functions/today_capacity.h"
#include "functions/tombstones.h"
#include "globals/calendar_state.h"
#include "globals/google_calendars.h"
#include "globals/preferences_controller.h"
#include "globals/workspace_controller.h"
#include "integrations/supabase_board_store.h"
#include "models/meeting.h"
#include "support/clock.h"

#include <QCoroTask>
#include <QJsonArray>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// How far back the velocity history reads completions and stored free minutes.
constexpr int kVelocityDays = 91;
// Ancestors the outlook looks at for an open one with a deadline of its own.
constexpr int kOutlookAncestorDepth = 32;
// The days the outlook counts, today included.
constexpr int kOutlookDays = 181;

// The work window and the meeting rules that the figures of every day share.
struct WorkWindow {
    // Both bounds are minutes since local midnight, so work hours 8 to 16 become 480 and 960.
    qint64 startMinute = 0;
    qint64 endMinute = 0;
    // Day numbers as QDate::dayOfWeek gives them, from 1 for Monday to 7 for Sunday.
    QList<int> days;
    bool countTentative = true;

    bool isWorkDay(const QDate &date) const { return days.contains(date.dayOfWeek()); }

    qint64 busy(const QList<Meeting> &meetings, const QDate &day, qint64 from, qint64 to) const
    {
        if (from >= to)
            return 0;
        return busyMinutesInWindow(meetings, localMidnight(day), from, to, countTentative);
    }

    qint64 free(const QList<Meeting> &meetings, const QDate &day) const
    {
        if (!isWorkDay(day))
            return 0;
        const qint64 window = endMinute - startMinute;
        if (window <= 0)
            return 0;
        // With 60 busy minutes between 480 and 960 this gives 420. The clamp keeps the result
        // between zero and the length of the window.
        return std::clamp<qint64>(window - busy(meetings, day, startMinute, endMinute), 0, window);
    }
};

// The meetings sorted by the local dates they may touch, so that a walk over many days reads
// only each day's own. A meeting is filed a day early and a day late as well: the busy-time
// rule decides exactly which days it covers, this only narrows what it looks at.
class MeetingsByDay {
public:
    // Both dates are inclusive. Clipping to them bounds the inner loop, so a meeting outside the
    // range adds nothing and a very long one adds at most one entry for each day of the range.
    MeetingsByDay(const QList<Meeting> &meetings, const QDate &first, const QDate &last)
    {
        for (const Meeting &meeting : meetings) {
            // A meeting on 5 March from 10:00 to 11:00 is filed under 4, 5 and 6 March; if the
            // range starts on 5 March, under 5 and 6 only.
            const QDate from = std::max(first, meeting.startTime.toLocalTime().date().addDays(-1));
            const QDate to = std::min(last, meeting.endTime.toLocalTime().date().addDays(1));
            for (QDate day = from; day <= to; day = day.addDays(1))
                _byDay[day].append(meeting);
        }
    }

    QList<Meeting> on(const QDate &day) const { return _byDay.value(day); }

private:
    QHash<QDate, QList<Meeting>> _byDay;
};

} // namespace

// Everything memoised here; the ranking it builds on lives with the node graph.
struct AppState::CapacityMemo {
    // Holds a value only between a computation and the next drop; throughputKey says for which
    // inputs it was computed.
    std::optional<ThroughputSummary> throughput;
    QString throughputKey;
    // Reusable only while the free minutes, the pace and the rail day still equal the three values
    // stored with it.
    std::optional<QSet<QString>> fitting;
    qint64 fittingFreeMinutes = 0;
    double fittingPace = 0;
    QDateTime fittingDay;
    // Ranked open roots without an effort; refilled with every fitting.
    QSet<QString> outside;
};

// Creates the memo on first use, so const readers can fill it. The invalidate methods leave a
// missing memo alone, as there is nothing to drop.
AppState::CapacityMemo &AppState::_capacityMemo() const
{
    if (!_capacity)
        _capacity = std::make_shared<CapacityMemo>();
    return *_capacity;
}

// Only the fitting is dropped. The outside set keeps its old ids until todayFittingNodeIds runs
// again, which is why its readers call that first.
void AppState::_invalidateFitting()
{
    if (_capacity)
        _capacity->fitting.reset();
}

// The fitting may stay: it asks for the pace on each read and is rebuilt if the new throughput
// changed it.
void AppState::_invalidateThroughput()
{
    if (_capacity)
        _capacity->throughput.reset();
}

// The history and the stored minutes feed the throughput, so the memos must go with them.
void AppState::_clearVelocity()
{
    _velocityHistory.clear();
    _velocityFreeMinutes.clear();
    _invalidateThroughput();
    _invalidateFitting();
}

// --- The outline switches

bool AppState::capacityFeatureEnabled() const
{
    return preferences().settings().showTodayCapacityOutline;
}

// Needs both the saved setting and the flag that the toggle flips; the flag alone shows nothing.
bool AppState::showTodayCapacityOutline() const
{
    return capacityFeatureEnabled() && _capacityOutlineFlag;
}

void AppState::toggleTodayCapacityOutline()
{
    if (!capacityFeatureEnabled())
        return;
    _capacityOutlineFlag = !_capacityOutlineFlag;
    _notify();
}

// Switching off also clears the flag, before the preferences notify, so listeners already find the
// outline hidden. Switching on leaves the flag alone, and the outline waits for the next toggle.
void AppState::setShowTodayCapacityOutline(bool on)
{
    if (!on)
        _capacityOutlineFlag = false;
    // Notifies and saves the device copy and the cloud row.
    preferences().setShowTodayCapacityOutline(on);
    _notify();
}

// --- Meetings, work days and busy time

QList<Meeting> AppState::_composeMeetings(bool availability) const
{
    const std::optional<QString> workspaceId = _activeWorkspaceId;
    // The Google meetings are gathered first, filtered by connection, and then merged by the
    // calendar state with its own. Both steps get the same availability flag, so the list shown
    // and the list used for free time come about in the same way.
    const QList<Meeting> google = _googleCalendars->meetings(AppTranslations::t(u"app_state_google_event"_s, isGerman()),
        availability, [this](const QString &connectionId) { return isGoogleShownInCalendar(connectionId); });
    return _calendarState->compose(workspaceId, availability, google,
        [this](const QString &accountId) { return isAccountShown(u"calendar"_s, accountId, true); },
        isM365ShownInCalendar(), AppTranslations::t(u"app_state_m365_event"_s, isGerman()));
}

QList<Meeting> AppState::meetings() const
{
    return _composeMeetings(false);
}

QList<Meeting> AppState::availabilityMeetings() const
{
    return _composeMeetings(true);
}

namespace {

WorkWindow workWindowOf(const AppState &state)
{
    // The controller is built on first use, which a reader may be the one to do.
    const WorkspaceController &workspaces = const_cast<AppState &>(state).workspaceController();
    return {qint64(workspaces.workStartHour()) * 60, qint64(workspaces.workEndHour()) * 60, workspaces.workDays(),
        state.countTentativeMeetings()};
}

} // namespace

bool AppState::isWorkDay(const QDate &date) const
{
    return workWindowOf(*this).isWorkDay(date);
}

qint64 AppState::busyMinutesOnDay(const QDate &day, qint64 from, qint64 to) const
{
    // Returns before the meetings are composed, which is the costly part of this call.
    if (from >= to)
        return 0;
    return workWindowOf(*this).busy(availabilityMeetings(), day, from, to);
}

qint64 AppState::freeMinutesOnDay(const QDate &day) const
{
    const WorkWindow window = workWindowOf(*this);
    // A day off or an empty window needs no meetings.
    if (!window.isWorkDay(day) || window.endMinute <= window.startMinute)
        return 0;
    return window.free(availabilityMeetings(), day);
}

// A stored figure wins over one computed from today's meetings and work hours, which may have
// changed since. A day off gives 0 even if a figure is stored for it.
qint64 AppState::velocityFreeMinutesOn(const QDate &day) const
{
    if (!isWorkDay(day))
        return 0;
    const auto stored = _velocityFreeMinutes.constFind(dailyBandDbDay(localMidnight(day)));
    if (stored != _velocityFreeMinutes.constEnd())
        return *stored;
    return freeMinutesOnDay(day);
}

// --- Throughput and pace

QList<Node> AppState::statNodes() const
{
    // Placeholders from the velocity history stand in for completed tasks that are no longer on
    // the board, so the statistics keep counting them.
    return withTombstones(_nodeList, _velocityHistory);
}

// Joins the inputs that are cheap to compare. The date is among them, so the throughput is
// computed again after midnight. A change the key does not carry, such as a new node list, has to
// go through _invalidateThroughput.
QString AppState::_throughputKey() const
{
    const QDateTime now = Clock::current().now();
    const WorkWindow window = workWindowOf(*this);
    QStringList days;
    for (int day : window.days)
        days.append(QString::number(day));
    return QStringList {dailyBandDbDay(now.toLocalTime()), QString::number(window.startMinute / 60),
        QString::number(window.endMinute / 60), window.countTentative ? u"true"_s : u"false"_s,
        QString::number(_calendarState->meetings.size()), QString::number(_calendarState->m365Events.size()),
        days.join(u','), _activeWorkspaceId.value_or(QString())}
        .join(u'|');
}

// The reference points into the memo and is good only until the next drop or computation; copy
// what has to last longer.
const ThroughputSummary &AppState::throughput() const
{
    CapacityMemo &memo = _capacityMemo();
    const QString key = _throughputKey();
    if (memo.throughput && memo.throughputKey == key)
        return *memo.throughput;
    const QDateTime now = Clock::current().now();
    const WorkWindow window = workWindowOf(*this);
    // With today on Wednesday 5 March 2025 the lookup below starts on Monday 9 December 2024.
    const QDate today = localDateOf(now);
    // Twelve weeks back from this week's Monday; meetings are composed once for all days.
    const MeetingsByDay meetingsByDay(availabilityMeetings(), mondayOf(today).addDays(-7 * 12), today);
    // Follows the same order as velocityFreeMinutesOn, but falls back on the presorted meetings,
    // since composing them for each of some ninety days would be slow.
    const FreeMinutesOn freeOn = [&](const QDate &day) -> qint64 {
        if (!window.isWorkDay(day))
            return 0;
        const auto stored = _velocityFreeMinutes.constFind(dailyBandDbDay(localMidnight(day)));
        if (stored != _velocityFreeMinutes.constEnd())
            return *stored;
        return window.free(meetingsByDay.on(day), day);
    };
    // These are pointers into _nodeList and _velocityHistory, so neither list may change until
    // computeThroughput has returned.
    NodeRefs live;
    live.reserve(_nodeList.size());
    for (const Node &node : _nodeList)
        live.append(&node);
    NodeRefs placeholders;
    placeholders.reserve(_velocityHistory.size());
    for (const Node &node : _velocityHistory)
        placeholders.append(&node);
    memo.throughput = computeThroughput(freeOn, withTombstones(live, placeholders), now);
    memo.throughputKey = key;
    return *memo.throughput;
}

bool AppState::throughputEnabled() const
{
    return preferences().throughputEnabled();
}

// With the feature off the throughput is not even computed, and a pace of 1.0 takes efforts at
// face value.
double AppState::workPace() const
{
    return throughputEnabled() ? throughput().appliedFactor() : 1.0;
}

// --- The rail day's rest

qint64 AppState::todayEffectiveStartMinute() const
{
    const WorkWindow window = workWindowOf(*this);
    return computeTodayEffectiveStartMinute(_railDay, Clock::current().now(), window.endMinute, window.startMinute);
}

qint64 AppState::todayRemainingMeetingsMinutes() const
{
    return busyMinutesOnDay(localDateOf(_railDay), todayEffectiveStartMinute(), workWindowOf(*this).endMinute);
}

qint64 AppState::totalFreeMinutesToday() const
{
    if (!isWorkDay(localDateOf(_railDay)))
        return 0;
    // At 09:30 with one hour of meetings ahead and work ending at 16:00 this is 960 - 570 - 60 =
    // 330.
    return freeMinutesLeft(todayRemainingMeetingsMinutes(), todayEffectiveStartMinute(), workWindowOf(*this).endMinute);
}

// Counts the whole work window, including meetings already over, unlike
// todayRemainingMeetingsMinutes.
qint64 AppState::todayMeetingsMinutes() const
{
    const WorkWindow window = workWindowOf(*this);
    return busyMinutesOnDay(localDateOf(_railDay), window.startMinute, window.endMinute);
}

// --- Today's fitting set

const QSet<QString> &AppState::todayFittingNodeIds() const
{
    // Both figures are worked out on each call, memo or not. That is how a moved meeting or a
    // passing minute is noticed without an explicit drop.
    const qint64 freeMinutes = totalFreeMinutesToday();
    const double pace = workPace();
    CapacityMemo &memo = _capacityMemo();
    if (memo.fitting && memo.fittingFreeMinutes == freeMinutes && memo.fittingPace == pace
        && memo.fittingDay == _railDay)
        return *memo.fitting;
    // Emptied first, because computeFittingNodeIds gets it by reference and fills it; ids from an
    // earlier ranking must not linger.
    memo.outside = QSet<QString>();
    const NodeRefs &roots = rankedRootNodes();
    // The rule reads each summary before it asks for the next.
    ContainerScoreInfo current;
    // Each call overwrites the one local summary, so a reference kept from an earlier call would
    // show the figures of the newer node.
    const ContainerInfoOf infoOf = [&](const Node &node) -> const ContainerScoreInfo & {
        current = getContainerScoreInfo(node);
        return current;
    };
    memo.fitting = computeFittingNodeIds(freeMinutes, _railDay, roots, infoOf, memo.outside, pace, Clock::current().now());
    memo.fittingFreeMinutes = freeMinutes;
    memo.fittingPace = pace;
    memo.fittingDay = _railDay;
    return *memo.fitting;
}

int AppState::todayFittingTasksCount() const
{
    return int(todayFittingNodeIds().size());
}

bool AppState::isNodeFittingToday(const QString &id) const
{
    if (!showTodayCapacityOutline())
        return false;
    return todayFittingNodeIds().contains(id);
}

bool AppState::isNodeOutsideCapacity(const QString &id) const
{
    if (!showTodayCapacityOutline())
        return false;
    // The fitting refills the set; reading it first keeps the set current.
    todayFittingNodeIds();
    return _capacity->outside.contains(id);
}

const QSet<QString> &AppState::todayOutsideCapacityIds() const
{
    // This also makes sure that the memo exists before it is dereferenced.
    todayFittingNodeIds();
    return _capacity->outside;
}

// --- Doable minutes and the outlook

namespace {

qint64 doableMinutes(const WorkWindow &window, const QList<Meeting> &meetingsOfDay, const QDate &day,
    const QDateTime &now, double factor)
{
    if (!window.isWorkDay(day))
        return 0;
    qint64 start = window.startMinute;
    const QDateTime local = now.toLocalTime();
    // Only today starts at the present minute; other days count from the start of work.
    if (day == local.date())
        start = std::max<qint64>(start, local.time().hour() * 60 + local.time().minute());
    const qint64 length = window.endMinute - start;
    if (length <= 0)
        return 0;
    const qint64 free = std::clamp<qint64>(length - window.busy(meetingsOfDay, day, start, window.endMinute), 0, length);
    // At 09:30 without meetings 390 minutes are free until 16:00, and a factor of 0.5 makes them
    // 195. The factor comes after the clamp, so one above 1 may exceed the window.
    return qint64(std::llround(double(free) * factor));
}

} // namespace

qint64 AppState::doableMinutesOnDay(const QDate &day) const
{
    const WorkWindow window = workWindowOf(*this);
    if (!window.isWorkDay(day))
        return 0;
    // The preview factor is used whether or not throughput is switched on, and 1.0 stands in while
    // there is none.
    const double factor = throughput().previewFactor().value_or(1.0);
    return doableMinutes(window, availabilityMeetings(), day, Clock::current().now(), factor);
}

Outlook AppState::outlook() const
{
    const QDateTime now = Clock::current().now();
    NodeRefs live;
    live.reserve(_nodeList.size());
    for (const Node &node : _nodeList)
        live.append(&node);
    // Covers all live nodes, not just those with a deadline that become items below.
    const OpenWork open = openWorkOf(live);

    QList<OutlookItem> items;
    for (const Node &node : _nodeList) {
        if (node.status != u"open" || node.kind != u"task" || !node.deadline)
            continue;
        // A task below an open ancestor with a deadline is left out, since the ancestor's total
        // estimate already includes it and its minutes would count twice.
        bool underOpenDeadline = false;
        std::optional<QString> parentId = node.parentId;
        // The depth limit also ends the walk if parent links form a circle. An ancestor that is
        // done or has no deadline does not stop it; the next one up is still looked at.
        for (int depth = 0; depth < kOutlookAncestorDepth && parentId; ++depth) {
            const Node *ancestor = findNodeById(*parentId);
            if (!ancestor)
                break;
            if (ancestor->status == u"open" && ancestor->deadline) {
                underOpenDeadline = true;
                break;
            }
            parentId = ancestor->parentId;
        }
        if (underOpenDeadline)
            continue;
        items.append({node.id, node.title, *node.deadline, getContainerScoreInfo(node).totalEstimate});
    }

    // The figures of every day share one composition of the meetings and one pace.
    const WorkWindow window = workWindowOf(*this);
    const double factor = throughput().previewFactor().value_or(1.0);
    const QDate today = localDateOf(now);
    const MeetingsByDay meetingsByDay(availabilityMeetings(), today, today.addDays(kOutlookDays));
    const CapacityOn capacityOn = [&](const QDate &day) {
        return doableMinutes(window, meetingsByDay.on(day), day, now, factor);
    };
    return computeOutlook(items, capacityOn, open.minutes, open.tasks, now);
}

// --- The velocity history

QCoro::Task<void> AppState::_loadVelocityHistory(qint64 generation)
{
    // The state may be destroyed while a request is pending. After each wait stale() must run
    // before a member is touched, and it tests the pointer first for the same reason.
    const QPointer<AppState> self(this);
    if (!_activeWorkspaceId)
        co_return;
    const QString workspaceId = *_activeWorkspaceId;
    // A sign-out moves the generation; a switch changes only the workspace.
    const auto stale = [&] { return !self || _loadGeneration != generation || _activeWorkspaceId != workspaceId; };
    try {
        // On 5 March 2025 this is 4 December 2024. The throughput reaches back twelve weeks from
        // this week's Monday, at most 90 days, so the history covers it.
        const QDate firstDay = localDateOf(Clock::current().now()).addDays(-kVelocityDays);
        const QDateTime start = localMidnight(firstDay);
        const QString firstDayText = dailyBandDbDay(start);
        const std::optional<QJsonArray> completions = co_await _boardStore->loadTaskCompletions(workspaceId, start);
        if (stale())
            co_return;
        const std::optional<QMap<QString, qint64>> stored
            = co_await _boardStore->loadWorkdayCapacity(workspaceId, firstDayText);
        if (stale())
            co_return;
        // A missing result leaves the history as it was, while an empty array counts as a valid
        // answer.
        if (completions) {
            QList<Node> placeholders;
            for (const QJsonValue &row : *completions) {
                if (std::optional<Node> placeholder = tombstoneFromRow(row.toObject()))
                    placeholders.append(std::move(*placeholder));
            }
            // What the history already held goes in as well, so placeholders added while the
            // request ran are kept.
            _velocityHistory = withTombstones(placeholders, _velocityHistory);
        }
        if (stored)
            _velocityFreeMinutes = *stored;
        // Has to happen before throughput() is read below, or the collected minutes would come
        // from the data before the load.
        _invalidateThroughput();
        _invalidateFitting();
        _notify();
        // Without the stored figures nobody can tell which days lack one, so nothing is written.
        if (!stored)
            co_return;

        // Past work days counted now are stored once, so later changes of meetings or work
        // hours leave their throughput as it was.
        QMap<QString, qint64> collected;
        for (const ThroughputWeek &week : throughput().weeks) {
            for (const ThroughputDay &day : week.days) {
                const QString text = dailyBandDbDay(localMidnight(day.date));
                // Days that already have a stored figure are skipped, which keeps the first one
                // recorded.
                if (isWorkDay(day.date) && !stored->contains(text))
                    collected.insert(text, day.freeMinutes);
            }
        }
        if (collected.isEmpty())
            co_return;
        const bool saved = co_await _boardStore->saveWorkdayCapacity(workspaceId, collected);
        if (!saved || stale())
            co_return;
        // Kept in memory only after a successful save. The throughput memo can stay, as these
        // figures were taken from it.
        for (auto day = collected.cbegin(); day != collected.cend(); ++day)
            _velocityFreeMinutes.insert(day.key(), day.value());
    } catch (...) {
        // The state may be gone by the time a request fails, and then there is nothing to report
        // to.
        if (self)
            _reportError(u"loading velocity history"_s, std::current_exception());
    }
}

} // namespace kirt
