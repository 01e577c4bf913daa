/*
 * Keeps the day plan, its log, the released and ticked-off meetings and the day review, per user,
 * workspace and day. A change goes into the memory store first, then listeners are notified, an
 * upload is queued, and plan, log and meeting sets are copied to the device last. Uploads form a
 * chain in which each waits for the one before and reads memory only when its turn comes. Loading
 * merges backend rows into memory and then lays the writes still pending over them. Code that
 * resumes after a wait must check that the controller, the user and, when loading, the workspace
 * are still the same.
 */
#include "globals/daily_band_controller.h"

#include "functions/daily_band.h"
#include "functions/day_review.h"
#include "globals/daily_band_store.h"
#include "integrations/supabase_daily_band_plan_store.h"
#include "support/clock.h"
#include "support/device_store.h"

#include <QCoroTask>
#include <QPointer>
#include <QScopeGuard>

#include <algorithm>
#include <coroutine>
#include <stdexcept>
#include <vector>

using namespace Qt::StringLiterals;

namespace kirt {

// Opens once an upload has ended; the upload issued after it waits for that. Shared, so that
// an upload still on its way when the controller goes can open it for the ones behind it, and
// never tied to a QObject, whose queued signals would be lost with it.
struct UploadGate {
    // Goes from false to true once and never back, so an upload that comes late passes without
    // waiting.
    bool open = false;
    std::vector<std::coroutine_handle<>> waiting;

    // A resumed upload may run on at once and even finish inside this loop. So the gate is marked
    // open and the list moved to a local before the first resume, and the loop does not depend on
    // what the resumed code does to the gate.
    void release()
    {
        open = true;
        const std::vector<std::coroutine_handle<>> resumed = std::exchange(waiting, {});
        for (const std::coroutine_handle<> handle : resumed)
            handle.resume();
    }
};

namespace {

// What follows the prefix is the wished length in minutes, as in "break:new:25".
const QString newBreakPrefix = u"break:new:"_s;
constexpr qint64 newBreakMinMinutes = 5;
constexpr qint64 newBreakMaxMinutes = 240;

// Shares ownership of the gate, so the gate outlives the upload that opens it for as long as
// another one waits on it.
struct GateAwaiter {
    std::shared_ptr<UploadGate> gate;

    // With the gate open the coroutine does not suspend, so an upload with nothing before it
    // starts within the call that issued it.
    bool await_ready() const noexcept { return gate->open; }
    void await_suspend(std::coroutine_handle<> handle) { gate->waiting.push_back(handle); }
    void await_resume() const noexcept { }
};

QDateTime midnightOf(const QDate &day)
{
    return QDateTime(day, QTime(0, 0));
}

// Ranges from 0 to 1439; 09:30 gives 570.
qint64 minuteOfDay(const QDateTime &time)
{
    return time.time().hour() * 60 + time.time().minute();
}

// The order of a QSet is not stable, so sorting makes equal sets give equal lists on the device
// and in the backend.
QStringList sortedList(const QSet<QString> &set)
{
    QStringList list(set.cbegin(), set.cend());
    list.sort();
    return list;
}

} // namespace

// The chain starts with a gate that is already open, since the first upload has nothing to wait
// for.
DailyBandController::DailyBandController(
    SupabaseDailyBandPlanStore &planStore, DailyBandStore &store, DailyBandCallbacks callbacks, QObject *parent) :
    QObject(parent),
    _planStore(planStore),
    _store(store),
    _callbacks(std::move(callbacks)),
    _lastUpload(std::make_shared<UploadGate>(UploadGate {true, {}}))
{ }

DailyBandController::~DailyBandController() = default;

QDate DailyBandController::today()
{
    return Clock::current().now().date();
}

// Holds the user's prefix, so comparing it before and after a wait tells whether another user has
// signed in.
QString DailyBandController::dayPrefix() const
{
    return _callbacks.userPrefix() + u"daily_band_"_s;
}

// Days without a workspace are kept under "none". The plan key also serves as the key of the day's
// note and review time in memory.
DailyBandController::DayKeys DailyBandController::keysOf(
    const QDate &day, const std::optional<QString> &workspaceId) const
{
    DayKeys keys;
    keys.prefix = dayPrefix();
    keys.workspace = workspaceId.value_or(u"none"_s);
    keys.stamp = dailyBandDayStamp(midnightOf(day));
    keys.plan = DailyBandStore::planKey(keys.prefix, keys.workspace, keys.stamp);
    keys.released = DailyBandStore::releasedKey(keys.prefix, keys.workspace, keys.stamp);
    keys.checked = DailyBandStore::checkedKey(keys.prefix, keys.workspace, keys.stamp);
    keys.log = DailyBandStore::logKey(keys.prefix, keys.workspace, keys.stamp);
    return keys;
}

// Takes the workspace that is active at the moment of the call. Code that runs after a wait passes
// the workspace it started with to the other overload instead, or it could touch the wrong day.
DailyBandController::DayKeys DailyBandController::keysOf(const QDate &day) const
{
    return keysOf(day, _callbacks.workspaceId());
}

// Null while no shared preferences exist; the readers below then hand the store an empty device
// value and work from memory.
DeviceStore *DailyBandController::device()
{
    return hasSharedPrefs() ? &sharedPrefs() : nullptr;
}

QList<DailyBandEntry> DailyBandController::entriesOf(const DayKeys &keys)
{
    const DeviceStore *store = device();
    return _store.planOf(keys.plan, store ? store->getString(keys.plan) : std::nullopt);
}

QSet<QString> DailyBandController::releasedOf(const DayKeys &keys)
{
    const DeviceStore *store = device();
    return _store.releasedOf(keys.released, store ? store->getStringList(keys.released) : std::nullopt);
}

QSet<QString> DailyBandController::checkedOf(const DayKeys &keys)
{
    const DeviceStore *store = device();
    return _store.checkedOf(keys.checked, store ? store->getStringList(keys.checked) : std::nullopt);
}

QList<DayLogEntry> DailyBandController::logOf(const DayKeys &keys)
{
    const DeviceStore *store = device();
    return _store.logOf(keys.log, store ? store->getString(keys.log) : std::nullopt);
}

// The minute at which a change to that day is logged. A day still to come counts from its start,
// 0, and a past day from its last minute, 1439. Today at 14:05 gives 845.
qint64 DailyBandController::logMinuteOf(const QDate &day)
{
    const QDateTime now = Clock::current().now();
    if (day > now.date())
        return 0;
    if (day < now.date())
        return 1439;
    return minuteOfDay(now);
}

// A refused write throws nothing, so the text is wrapped in an exception to go through the same
// callback as real failures.
void DailyBandController::report(const QString &where, const QString &error, const std::optional<QString> &userKey)
{
    _callbacks.reportError(where, std::make_exception_ptr(std::runtime_error(error.toStdString())), userKey);
}

// --- Reading

QDate DailyBandController::dailyBandDay() const
{
    // Derived from the clock on each call, so with an offset of 1 the shown day moves on by itself
    // at midnight.
    return today().addDays(_dayOffset);
}

QList<DailyBandEntry> DailyBandController::dailyBandEntries()
{
    return dailyBandEntriesOf(dailyBandDay());
}

QList<DailyBandEntry> DailyBandController::dailyBandEntriesOf(const QDate &day)
{
    return entriesOf(keysOf(day));
}

QSet<QString> DailyBandController::dailyBandReleasedKeys()
{
    return releasedOf(keysOf(dailyBandDay()));
}

QSet<QString> DailyBandController::dailyBandCheckedKeys()
{
    return checkedOf(keysOf(dailyBandDay()));
}

QList<DayLogEntry> DailyBandController::dayLogOf(const QDate &day)
{
    return logOf(keysOf(day));
}

// Notes and review times are read from memory alone, unlike the plan, which falls back to the
// device.
std::optional<QString> DailyBandController::dayNoteOf(const QDate &day) const
{
    return _store.notes.value(keysOf(day).plan);
}

std::optional<QDateTime> DailyBandController::dayReviewedAt(const QDate &day) const
{
    return _store.reviewedAt.value(keysOf(day).plan);
}

// --- Changing the shown day

void DailyBandController::planOnDailyBand(
    const QString &id, std::optional<qint64> atMin, std::optional<QString> beforeId, qint64 notBeforeMin)
{
    const QDate day = dailyBandDay();
    const QList<DailyBandEntry> entries = dailyBandEntriesOf(day);
    DailyBandPlacement placement {atMin, std::move(beforeId), std::nullopt, notBeforeMin};
    QString placed = id;
    // An id with this prefix asks for a new break and is replaced by a generated one. Any other id
    // is placed as it is.
    if (id.startsWith(newBreakPrefix)) {
        bool readable = false;
        // "break:new:25" gives 25 minutes, "break:new:2" is raised to 5 and "break:new:600" cut to
        // 240; text that is not a number gives the default length.
        const qint64 minutes = id.mid(newBreakPrefix.size()).toLongLong(&readable);
        // Stored as the band lays it out, so the stored plan never holds a length it does not show.
        placement.minutes = readable ? std::clamp<qint64>(minutes, newBreakMinMinutes, newBreakMaxMinutes)
                                     : DailyBandEntry::kDefaultBreakMinutes;
        // Two breaks made within one microsecond must not share an id, or the second would
        // move the first.
        qint64 micros = Clock::current().epochMicros();
        const auto taken = [&](qint64 candidate) {
            const QString candidateId = DailyBandEntry::kBreakPrefix + QString::number(candidate);
            return std::any_of(
                entries.cbegin(), entries.cend(), [&](const DailyBandEntry &entry) { return entry.id == candidateId; });
        };
        // With the ids for 1000 and 1001 taken and the clock at 1000, the new break gets 1002. The
        // loop ends because the plan holds a finite number of entries.
        while (taken(micros))
            ++micros;
        placed = DailyBandEntry::kBreakPrefix + QString::number(micros);
    }
    storePlan(day, dailyBandPlace(entries, placed, placement));
}

void DailyBandController::removeFromDailyBand(const QString &id)
{
    const QDate day = dailyBandDay();
    storePlan(day, dailyBandRemove(dailyBandEntriesOf(day), id));
}

// The minute is written in both directions, so unpinning also replaces the break's earliest start
// by atMin.
void DailyBandController::setDailyBandBreakPinned(const QString &id, bool pinned, qint64 atMin)
{
    const QDate day = dailyBandDay();
    storePlan(day, dailyBandUpdate(dailyBandEntriesOf(day), id, [&](const DailyBandEntry &entry) {
        DailyBandEntryChanges changes;
        changes.pinned = pinned;
        changes.notBeforeMin = atMin;
        return entry.copyWith(changes);
    }));
}

void DailyBandController::setDailyBandBreakDone(const QString &id, bool done)
{
    const QDate day = dailyBandDay();
    const qint64 nowMin = minuteOfDay(Clock::current().now());
    storePlan(day, dailyBandUpdate(dailyBandEntriesOf(day), id, [&](const DailyBandEntry &entry) {
        DailyBandEntryChanges changes;
        if (!done) {
            changes.clearDone = true;
            return entry.copyWith(changes);
        }
        // A pinned break that is over counts as done when it ended, not when it was ticked.
        const qint64 end = entry.notBeforeMin + entry.breakMinutes();
        // A break pinned at 600 for 15 minutes ends at 615: ticked at 700 it is done at 615,
        // ticked at 610 it is done at 610. A break that is not pinned takes the current minute.
        changes.doneMin = entry.pinned && end < nowMin ? end : nowMin;
        return entry.copyWith(changes);
    }));
}

void DailyBandController::setDailyBandReleased(const QStringList &keys, bool add)
{
    storeMeetingSet(true, keys, add);
}

void DailyBandController::setDailyBandChecked(const QStringList &keys, bool add)
{
    storeMeetingSet(false, keys, add);
}

// Days before today cannot be shown. An offset that ends up unchanged after clamping returns
// early, so listeners are not notified for nothing.
void DailyBandController::setDailyBandOffset(int days)
{
    const int clamped = std::clamp(days, 0, maxDayOffset);
    if (clamped == _dayOffset)
        return;
    _dayOffset = clamped;
    _callbacks.notify();
}

// --- Storing

void DailyBandController::storePlan(const QDate &day, const QList<DailyBandEntry> &entries)
{
    const DayKeys keys = keysOf(day);
    // Has to be read before the new plan goes into memory, or the log would compare the plan with
    // itself and record no change.
    const QList<DailyBandEntry> before = entriesOf(keys);
    const QList<DayLogEntry> log
        = dayLogRecord(logOf(keys), dayLogTaskIds(before), dayLogTaskIds(entries), logMinuteOf(day));
    // Memory comes first because both the listeners and an upload that starts at once read the day
    // from there. The device comes last, inside the try, so a failure to write it is reported
    // while the change stays in memory and its upload stays queued.
    _store.plans.insert(keys.plan, entries);
    _store.logs.insert(keys.log, log);
    _callbacks.notify();
    queueUpload(day);
    try {
        DeviceStore &store = sharedPrefs();
        store.setString(keys.plan, dailyBandEncode(entries));
        store.setString(keys.log, dayLogEncode(log));
        purgeDevice(keys.prefix);
    } catch (...) {
        _callbacks.reportError(u"saving daily band"_s, std::current_exception(), std::nullopt);
    }
}

void DailyBandController::purgeDevice(const QString &prefix)
{
    // Days before yesterday of every workspace of this user leave the device; their rows stay
    // in the backend.
    DeviceStore &store = sharedPrefs();
    // On 5 March the keys of 4 March stay and those of 3 March go.
    for (const QString &key : DailyBandStore::staleKeys(store.keys(), prefix, today().addDays(-1)))
        store.remove(key);
}

// Leaves the plan alone, but the upload it queues sends the whole day, plan and log together.
void DailyBandController::storeLog(const QDate &day, const QList<DayLogEntry> &log)
{
    const DayKeys keys = keysOf(day);
    _store.logs.insert(keys.log, log);
    _callbacks.notify();
    queueUpload(day);
    try {
        sharedPrefs().setString(keys.log, dayLogEncode(log));
    } catch (...) {
        _callbacks.reportError(u"saving day log"_s, std::current_exception(), std::nullopt);
    }
}

void DailyBandController::storeMeetingSet(bool released, const QStringList &keys, bool add)
{
    const QDate day = dailyBandDay();
    const DayKeys dayKeys = keysOf(day);
    // Starts from the stored set, which may come from the device, so keys set earlier survive.
    // Adding a key twice or removing an absent one changes nothing.
    QSet<QString> set = released ? releasedOf(dayKeys) : checkedOf(dayKeys);
    for (const QString &key : keys) {
        if (add)
            set.insert(key);
        else
            set.remove(key);
    }
    // One key serves both the map in memory and the device, so the two cannot drift apart.
    const QString &deviceKey = released ? dayKeys.released : dayKeys.checked;
    (released ? _store.released : _store.checked).insert(deviceKey, set);
    _callbacks.notify();
    queueUpload(day);
    try {
        sharedPrefs().setStringList(deviceKey, sortedList(set));
    } catch (...) {
        _callbacks.reportError(released ? u"saving released meetings"_s : u"saving ticked-off meetings"_s,
            std::current_exception(), std::nullopt);
    }
}

// --- Review

QCoro::Task<void> DailyBandController::setDayNote(QDate day, QString text)
{
    const DayKeys keys = keysOf(day);
    const QString trimmed = text.trimmed();
    // A blank note is stored as an empty value and not dropped, so the upload sends the clearing
    // as well.
    _store.notes.insert(keys.plan, trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed));
    _callbacks.notify();
    const std::optional<QString> workspaceId = _callbacks.workspaceId();
    // Without a workspace there is no row to write to; the note then stays in memory, as it is not
    // copied to the device.
    if (!workspaceId)
        co_return;
    QCoro::Task<void> sent = sendReviewChange(keys.plan, keys.prefix, *workspaceId, day);
    co_await std::move(sent);
}

QCoro::Task<void> DailyBandController::setDayReviewed(QDate day, bool reviewed)
{
    const DayKeys keys = keysOf(day);
    // Taking the review back stores an empty time, which is sent like any other change.
    _store.reviewedAt.insert(keys.plan, reviewed ? std::optional<QDateTime>(clockNow()) : std::nullopt);
    _callbacks.notify();
    const std::optional<QString> workspaceId = _callbacks.workspaceId();
    if (!workspaceId)
        co_return;
    QCoro::Task<void> sent = sendReviewChange(keys.plan, keys.prefix, *workspaceId, day);
    co_await std::move(sent);
}

void DailyBandController::leaveDay(const QDate &day, const QString &id, bool moved)
{
    // The plan of a past day is left as it was; only its log tells that the task has left.
    if (day >= today()) {
        const QList<DailyBandEntry> entries = dailyBandEntriesOf(day);
        const bool planned
            = std::any_of(entries.cbegin(), entries.cend(), [&](const DailyBandEntry &entry) { return entry.id == id; });
        if (planned)
            storePlan(day, dailyBandRemove(entries, id));
    }
    // The log is read again here because storePlan has just recorded the removal in it. An earlier
    // copy would overwrite that record.
    storeLog(day, dayLogUpdate(dayLogOf(day), id, [&](const DayLogEntry &entry) {
        DayLogEntryChanges changes;
        changes.moved = moved;
        changes.parked = !moved;
        return entry.copyWith(changes);
    }));
}

void DailyBandController::parkFromReview(const QDate &day, const QString &id)
{
    leaveDay(day, id, false);
}

void DailyBandController::carryOverFromReview(const QDate &day, const QString &id)
{
    // Reviewing Monday on Monday moves the task to Tuesday; reviewing Friday on the Monday after
    // moves it to that Monday. The target is later than the reviewed day in both cases, so leaving
    // that day below cannot take the task out of the target.
    const QDate target = std::max(day.addDays(1), today());
    const std::optional<DayLogEntry> reviewed = dayLogEntryOf(dayLogOf(day), id);
    // Goes on from the count in the reviewed day's log: a task carried twice before gets 3, one
    // without an entry gets 1.
    const qint64 carried = (reviewed ? reviewed->carried : 0) + 1;
    const QList<DailyBandEntry> entries = dailyBandEntriesOf(target);
    const bool planned
        = std::any_of(entries.cbegin(), entries.cend(), [&](const DailyBandEntry &entry) { return entry.id == id; });
    // A task already planned on the target day keeps its place there; only its count is updated.
    if (!planned)
        storePlan(target, dailyBandPlace(entries, id));
    storeLog(target, dayLogUpdate(dayLogOf(target), id, [&](const DayLogEntry &entry) {
        DayLogEntryChanges changes;
        changes.carried = carried;
        return entry.copyWith(changes);
    }));
    // Comes last, when the target day already holds the task, so the task is not missing from both
    // plans in between.
    leaveDay(day, id, true);
}

// True means that the day is known, also when the backend has no row for it. False means no
// workspace, a failed load, or an answer that arrived after the controller, the user or the
// workspace had changed.
QCoro::Task<bool> DailyBandController::loadReviewDay(QDate day)
{
    const QPointer<DailyBandController> self(this);
    const std::optional<QString> workspaceId = _callbacks.workspaceId();
    if (!workspaceId)
        co_return false;
    const QString prefix = dayPrefix();
    std::optional<QJsonObject> row;
    try {
        const QString dbDay = dailyBandDbDay(midnightOf(day));
        row = co_await _planStore.loadDailyBandPlanOf(*workspaceId, dbDay);
    } catch (...) {
        if (self)
            _callbacks.reportError(u"loading day review"_s, std::current_exception(), u"day_review_load_error"_s);
        co_return false;
    }
    if (!self)
        co_return false;
    // The row belongs to the user and workspace that asked for it. After a switch it is dropped,
    // and no error is reported.
    if (_callbacks.workspaceId() != workspaceId || dayPrefix() != prefix)
        co_return false;
    if (!row)
        co_return true;
    const DailyBandMerge merge = _store.mergeServerRows(QJsonArray {*row}, prefix, *workspaceId);
    // Has to follow the merge, so that a write still waiting to be sent wins over the older row.
    // The range is this one day.
    takePendingRows(prefix, *workspaceId, day, day);
    if (merge.changed)
        _callbacks.notify();
    co_return true;
}

// --- Loading

void DailyBandController::takePendingRows(
    const QString &prefix, const QString &workspaceId, const QDate &from, const QDate &until)
{
    if (!_callbacks.pendingRows)
        return;
    // Pending rows may belong to other workspaces or days. A day that is not a valid ISO date is
    // skipped, as no key could be built from it.
    const auto inRange = [&](const QJsonObject &row) {
        if (row.value(u"workspace_id"_s).toString() != workspaceId)
            return false;
        const QDate day = QDate::fromString(row.value(u"day"_s).toString(), Qt::ISODate);
        return day.isValid() && day >= from && day <= until;
    };
    bool changed = false;
    for (const QJsonObject &row : _callbacks.pendingRows(SupabaseDailyBandPlanStore::planWriteKind)) {
        if (inRange(row) && _store.takePendingPlan(row, prefix, workspaceId))
            changed = true;
    }
    // A review row in range counts as a change without a comparison, so listeners may be notified
    // although the values are the same.
    for (const QJsonObject &row : _callbacks.pendingRows(SupabaseDailyBandPlanStore::reviewWriteKind)) {
        if (!inRange(row))
            continue;
        const QDate day = QDate::fromString(row.value(u"day"_s).toString(), Qt::ISODate);
        _store.takeReviewOf(row, prefix, workspaceId, dailyBandDayStamp(midnightOf(day)));
        changed = true;
    }
    if (changed)
        _callbacks.notify();
}

QCoro::Task<void> DailyBandController::loadDailyBandFromServer()
{
    const QPointer<DailyBandController> self(this);
    const std::optional<QString> workspaceId = _callbacks.workspaceId();
    if (!workspaceId)
        co_return;
    // Day and prefix are fixed before the wait, so a load that runs over midnight still works on
    // the days it asked for.
    const QDate now = today();
    const QString prefix = dayPrefix();
    try {
        const QString firstDay = dailyBandDbDay(midnightOf(now.addDays(-1)));
        const std::optional<QJsonArray> rows = co_await _planStore.loadDailyBandPlans(*workspaceId, firstDay);
        // No value ends the load here, while an empty array goes on: the backend then has no rows,
        // and the days held locally are uploaded below.
        if (!self || !rows)
            co_return;
        if (_callbacks.workspaceId() != workspaceId || dayPrefix() != prefix)
            co_return;
        const DailyBandMerge merge = _store.mergeServerRows(*rows, prefix, *workspaceId);
        // Uploads that wait in the replay queue since an earlier run are newer than the rows.
        takePendingRows(prefix, *workspaceId, now.addDays(-1), QDate(9999, 12, 31));
        // Sends the days that the backend did not return but this device has something for. A day
        // whose plan and both meeting sets are empty is passed over, so no empty rows are created.
        for (int offset = 0; offset <= maxDayOffset; ++offset) {
            const QDate day = now.addDays(offset);
            const DayKeys keys = keysOf(day, workspaceId);
            if (merge.days.contains(keys.stamp))
                continue;
            // Reading fills memory from the device, which is what the upload sends.
            const bool empty = entriesOf(keys).isEmpty() && releasedOf(keys).isEmpty() && checkedOf(keys).isEmpty();
            if (!empty)
                queueUpload(day);
        }
        if (merge.changed)
            _callbacks.notify();
    } catch (...) {
        if (self)
            _callbacks.reportError(u"loading daily band"_s, std::current_exception(), std::nullopt);
    }
}

// --- Uploads

void DailyBandController::queueUpload(const QDate &day)
{
    const std::optional<QString> workspaceId = _callbacks.workspaceId();
    // Without a workspace the day stays on the device under "none".
    if (!workspaceId)
        return;
    const DayKeys keys = keysOf(day, workspaceId);
    _store.markTouched(*workspaceId, keys.stamp);
    // The returned task is dropped on purpose. A QCoro task starts at once and runs on without
    // being awaited, which is why upload takes its arguments by value.
    upload(Upload::Plan, keys.prefix, *workspaceId, day);
}

QCoro::Task<void> DailyBandController::upload(Upload kind, QString prefix, QString workspaceId, QDate day)
{
    const QPointer<DailyBandController> self(this);
    // Runs before the first wait, so uploads are chained in the order of the calls. With A, B and
    // C issued in turn, B waits on the gate of A and C on the gate of B.
    const std::shared_ptr<UploadGate> previous = std::exchange(_lastUpload, std::make_shared<UploadGate>());
    const std::shared_ptr<UploadGate> mine = _lastUpload;
    ++_uploadsIssued;
    // Whatever happens below, the uploads behind this one go on.
    const auto open = qScopeGuard([self, mine] {
        // The counter belongs to the controller and is touched only while that exists. The gate is
        // opened either way, or the uploads waiting behind would never resume.
        if (self)
            ++self->_uploadsDone;
        mine->release();
    });
    GateAwaiter turn {previous};
    co_await turn;
    if (!self)
        co_return;
    // Another user signed in meanwhile: their session must not carry this user's day. The day
    // stays on the device, and in memory, under the user it belongs to.
    if (dayPrefix() != prefix) {
        qWarning("DailyBandController.upload: the day of a signed-out user is not sent");
        co_return;
    }
    // Only the user is compared above, not the workspace: a day of a workspace left meanwhile is
    // still sent, under the workspace id it was issued with.
    if (kind == Upload::Plan) {
        QCoro::Task<void> sent = sendPlan(workspaceId, day);
        co_await std::move(sent);
    } else {
        QCoro::Task<void> sent = sendReview(workspaceId, day);
        co_await std::move(sent);
    }
}

QCoro::Task<void> DailyBandController::sendPlan(QString workspaceId, QDate day)
{
    const QPointer<DailyBandController> self(this);
    // Sent as memory holds the day now; a value memory has not read yet comes from the device,
    // so an upload never replaces a stored log or plan by an empty one.
    const DayKeys keys = keysOf(day, workspaceId);
    // The four values are read without a wait in between, so the row is one consistent state of
    // the day. If two changes queue up behind a slow upload, the first of them already sends both
    // and the second repeats the same content.
    const QJsonArray entries = dailyBandToJson(entriesOf(keys));
    const QStringList released = sortedList(releasedOf(keys));
    const QStringList checked = sortedList(checkedOf(keys));
    const QJsonArray log = dayLogToJson(logOf(keys));
    const QString dbDay = dailyBandDbDay(midnightOf(day));
    // A refused write is only reported; memory and device keep the day as it is.
    const bool saved = co_await _planStore.saveDailyBandPlan(workspaceId, dbDay, entries, released, checked, log);
    if (!saved && self)
        report(u"saving daily band to Supabase"_s, u"daily_band_plans refused the write"_s);
}

QCoro::Task<void> DailyBandController::sendReviewChange(QString key, QString prefix, QString workspaceId, QDate day)
{
    const QPointer<DailyBandController> self(this);
    _store.reviewSent(key);
    // Pairs with reviewSent whichever way the upload ends, also when it fails or is skipped for
    // another user, so the store does not count a change as on its way for good.
    const auto arrived = qScopeGuard([self, key] {
        if (self)
            self->_store.reviewArrived(key);
    });
    QCoro::Task<void> sent = upload(Upload::Review, prefix, workspaceId, day);
    co_await std::move(sent);
}

QCoro::Task<void> DailyBandController::sendReview(QString workspaceId, QDate day)
{
    const QPointer<DailyBandController> self(this);
    const DayKeys keys = keysOf(day, workspaceId);
    // A note never set and a note cleared both read as empty. Note and review time go in one
    // write, so changing one sends the current value of the other too.
    const std::optional<QString> note = _store.notes.value(keys.plan);
    const std::optional<QDateTime> reviewedAt = _store.reviewedAt.value(keys.plan);
    const QString dbDay = dailyBandDbDay(midnightOf(day));
    const bool saved = co_await _planStore.saveDayReview(workspaceId, dbDay, note, reviewedAt);
    if (!saved && self)
        report(u"saving day review"_s, u"daily_band_plans refused the write"_s, u"day_review_save_error"_s);
}

} // namespace kirt
