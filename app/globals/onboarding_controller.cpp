/*
 * Decides how an account's empty board begins, seeds the example tasks and shows hints one at a
 * time. The state lives in memory, with copies on the device and in the cloud; loading reads the
 * device first and merges the cloud into it. A guest's board is seeded by the backend, while a
 * signed-in user first picks a start and gets demo tasks added from here. Coroutines test a weak
 * pointer to _alive after an await before they touch members again, and _inFlight counts running
 * requests in a shared counter that outlives the controller.
 */
#include "globals/onboarding_controller.h"

#include "app_translations.h"
#include "functions/date_utils.h"
#include "integrations/supabase_plan_store.h"
#include "integrations/supabase_preferences_store.h"
#include "support/clock.h"
#include "support/device_store.h"

#include <QCoroTask>
#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// These name both the device values, where userKey() is applied first, and the cloud columns,
// where they are used as they stand.
const QString hintsSeenKey = u"onboarding_hints_seen"_s;
const QString demoNodeIdsKey = u"onboarding_demo_node_ids"_s;
const QString demoSeededKey = u"onboarding_demo_seeded"_s;

// A list value as texts; anything that is not a list reads as none.
QStringList stringList(const QJsonValue &value)
{
    QStringList list;
    if (!value.isArray())
        return list;
    // Elements that are not texts are converted, so a number 5 becomes "5".
    for (const QJsonValue &element : value.toArray())
        list.append(element.isString() ? element.toString() : element.toVariant().toString());
    return list;
}

// One example task of the demo board.
struct DemoTask {
    // A translation key, resolved in the user's language when the task is seeded.
    const char16_t *titleKey;
    const char16_t *bodyKey;
    qint64 stars;
    qint64 estimateMin;
    // Takes precedence over dueInDays and sets both the deadline and the work-on date.
    bool deadlineYesterday;
    // Days from today of the work-on date; none without one.
    std::optional<qint64> dueInDays;
    qint64 deferCount;
    bool hold;
    bool hardStart;
};

// The position in this array becomes the task's sortOrder and the last part of its id.
const DemoTask demoTasks[] = {
    {u"demo_overdue_title", u"demo_overdue_body", 2, 30, true, -1, 0, false, false},
    {u"demo_deferred_title", u"demo_deferred_body", 1, 45, false, 0, 3, false, false},
    {u"demo_today_title", u"demo_today_body", 0, 15, false, 0, 0, false, false},
    {u"demo_hardstart_title", u"demo_hardstart_body", 1, 60, false, 7, 0, false, true},
    {u"demo_hold_title", u"demo_hold_body", 0, 90, false, std::nullopt, 0, true, false},
};

// A QSet has no stable order; sorting gives the same list for the same set each time it is saved.
QStringList sortedList(const QSet<QString> &set)
{
    QStringList list(set.cbegin(), set.cend());
    list.sort();
    return list;
}

// Counts the request while it runs; the counter outlives the controller.
template<typename T> QCoro::Task<void> counted(std::shared_ptr<int> inFlight, QCoro::Task<T> request)
{
    // The coroutine holds its own reference to the counter and owns the request. QCoro tasks start
    // when called and run on without their Task object, so callers may drop the result.
    ++*inFlight;
    co_await std::move(request);
    --*inFlight;
}

} // namespace

OnboardingController::OnboardingController(
    SupabasePlanStore &planStore, SupabasePreferencesStore &prefsStore, Callbacks callbacks) :
    _planStore(planStore), _prefsStore(prefsStore), _callbacks(std::move(callbacks))
{ }

void OnboardingController::logEvent(const QString &name)
{
    // Guests and signed-out sessions are not logged. An isGuestSession callback that is not set
    // counts as no guest.
    if (!_callbacks.state.sessionUserId() || (_callbacks.isGuestSession && _callbacks.isGuestSession()))
        return;
    if (_loggedEvents.contains(name))
        return;
    // Noted before the request leaves, so a second call with the same name while it is on its way
    // sends nothing.
    _loggedEvents.insert(name);
    // Never fails and is never retried: a lost funnel step is not worth a second request.
    counted(_inFlight, _planStore.logProductEvent(name));
}

void OnboardingController::raiseHint(const QString &key)
{
    // Hints raised while a board is being seeded are dropped, not queued. They are not marked as
    // seen either, so they can be raised again later.
    if (_seeding || _hintsSeen.contains(key))
        return;
    if (!_activeHint) {
        _showHint(key);
        return;
    }
    // There is room for one waiting hint. With A showing and B waiting, C is dropped, but it stays
    // unseen and can come back another time.
    if (!_queuedHint) {
        _queuedHint = key;
        qDebug().noquote() << u"Hint "_s + key + u" waits behind "_s + *_activeHint;
    }
}

void OnboardingController::dismissHint(const QString &key)
{
    // A late dismissal of a hint that is no longer showing must not close the current one.
    if (_activeHint != key)
        return;
    _activeHint.reset();
    // The queue is emptied before the next hint shows, which frees the place for another. The
    // waiting hint is checked again, since a merge from the cloud may have marked it as seen
    // meanwhile.
    const std::optional<QString> next = std::exchange(_queuedHint, std::nullopt);
    if (next && !_hintsSeen.contains(*next))
        _showHint(*next);
    else
        _callbacks.state.notify();
}

void OnboardingController::_showHint(const QString &key)
{
    _activeHint = key;
    _hintsSeen.insert(key);
    _callbacks.state.notify();
    // Recorded as seen when shown, not when dismissed.
    try {
        // Throwing sends a closed store down the same path as a failed write: it is reported, and
        // the hint still shows and still goes to the cloud.
        if (!hasSharedPrefs())
            throw std::runtime_error("the device store is not open");
        sharedPrefs().setStringList(_callbacks.state.userKey(hintsSeenKey), sortedList(_hintsSeen));
    } catch (...) {
        _callbacks.state.reportError(u"_showHint"_s, std::current_exception(), std::nullopt);
    }
    counted(_inFlight, _saveOnboardingCloud());
}

QCoro::Task<void> OnboardingController::_saveOnboardingCloud()
{
    if (_callbacks.state.currentUserId().isEmpty())
        co_return;
    // Saves run one after another, each with the state as it is when it leaves: two requests
    // on their way at once could arrive in either order and leave the older state stored.
    if (_cloudSaving) {
        // However many calls arrive during a save, one more round covers them: with the first save
        // on its way, a second and a third call both set this flag, and the loop then sends the
        // newest state once. Those callers return at once, without waiting for that round.
        _cloudSaveAgain = true;
        co_return;
    }
    const std::weak_ptr<bool> alive = _alive;
    // A copy in the coroutine, so the count can be lowered even after the controller is gone.
    const std::shared_ptr<int> inFlight = _inFlight;
    ++*inFlight;
    _cloudSaving = true;
    bool again = true;
    while (again) {
        // Reset before the values are read: a change made during the await sets it again and so
        // gets its own round.
        _cloudSaveAgain = false;
        // The three columns always travel together, so the cloud copy never holds half a state.
        QJsonObject values;
        values.insert(hintsSeenKey, QJsonArray::fromStringList(sortedList(_hintsSeen)));
        values.insert(demoSeededKey, _demoSeeded);
        values.insert(demoNodeIdsKey, QJsonArray::fromStringList(_demoNodeIds));
        try {
            co_await _prefsStore.saveUserPreferences(values);
        } catch (const std::exception &error) {
            // A failure is only logged. The loop does not repeat for it, but a later save carries
            // the full state anyway.
            qDebug().noquote() << u"Saving the onboarding state failed: "_s + QString::fromUtf8(error.what());
        }
        // From here on the members may be gone, including _cloudSaveAgain.
        if (alive.expired())
            break;
        again = _cloudSaveAgain;
    }
    --*inFlight;
    if (!alive.expired())
        _cloudSaving = false;
}

QCoro::Task<void> OnboardingController::loadOnboardingState()
{
    const std::shared_ptr<int> inFlight = _inFlight;
    ++*inFlight;
    try {
        // Emptied first, so that hints and ids from an earlier load do not remain when the store
        // is closed or reading fails.
        _hintsSeen.clear();
        _demoNodeIds.clear();
        if (hasSharedPrefs()) {
            DeviceStore &store = sharedPrefs();
            const QStringList seen
                = store.getStringList(_callbacks.state.userKey(hintsSeenKey)).value_or(QStringList());
            _hintsSeen = QSet<QString>(seen.cbegin(), seen.cend());
            _demoNodeIds = store.getStringList(_callbacks.state.userKey(demoNodeIdsKey)).value_or(QStringList());
            _demoSeeded = store.getBool(_callbacks.state.userKey(demoSeededKey)).value_or(false);
        }
    } catch (...) {
        _callbacks.state.reportError(u"loadOnboardingState"_s, std::current_exception(), std::nullopt);
    }
    // Runs even if reading the device failed, so the cloud copy can still fill in the state.
    co_await _mergeCloudOnboardingState();
    // Uses the local copy and no member, because the controller may have been destroyed during the
    // merge.
    --*inFlight;
}

QCoro::Task<void> OnboardingController::_mergeCloudOnboardingState()
{
    const QString userId = _callbacks.state.currentUserId();
    if (userId.isEmpty())
        co_return;
    const std::weak_ptr<bool> alive = _alive;
    try {
        const std::optional<QJsonObject> row = co_await _prefsStore.loadUserPreferences(userId);
        // Without a row the device state stands as it is.
        if (alive.expired() || !row)
            co_return;
        // Hints are united: with A seen on the device and B in the cloud, both count as seen.
        // Likewise, one side saying that the board was seeded is enough.
        for (const QString &key : stringList(row->value(hintsSeenKey)))
            _hintsSeen.insert(key);
        _demoSeeded = _demoSeeded || row->value(demoSeededKey).toBool(false);
        const QStringList cloudIds = stringList(row->value(demoNodeIdsKey));
        // The id lists are not mixed: the cloud's list is taken only when the device has none.
        if (_demoNodeIds.isEmpty() && !cloudIds.isEmpty())
            _demoNodeIds = cloudIds;
    } catch (...) {
        if (!alive.expired())
            _callbacks.state.reportError(u"loading the onboarding state"_s, std::current_exception(), std::nullopt);
    }
}

// Runs `write` before returning, so the callers' lambdas may capture `this`. Failures are reported
// under `where` and do not reach the caller.
void OnboardingController::_storeDevice(const QString &where, const std::function<void(DeviceStore &store)> &write)
{
    try {
        if (!hasSharedPrefs())
            throw std::runtime_error("the device store is not open");
        write(sharedPrefs());
    } catch (...) {
        _callbacks.state.reportError(where, std::current_exception(), std::nullopt);
    }
}

QCoro::Task<void> OnboardingController::maybeSeedDemoBoard()
{
    if (_seedChecked)
        co_return;
    // This return and the next leave _seedChecked unset, so a later call can try again once the
    // workspace is there and loading is over.
    if (!_callbacks.state.activeWorkspaceId()) {
        qDebug() << "Start board: no active workspace yet";
        co_return;
    }
    if (_callbacks.isLoading && _callbacks.isLoading())
        co_return;
    // Set before the first await, so a second call made meanwhile returns at once and cannot seed
    // the board twice.
    _seedChecked = true;
    const std::weak_ptr<bool> alive = _alive;
    co_await loadOnboardingState();
    if (alive.expired())
        co_return;
    if (_demoSeeded) {
        qDebug() << "Start board: already decided for this account";
        co_return;
    }
    // Read after the await, so nodes that arrived while the state was loading count.
    const bool boardEmpty = _callbacks.nodes().isEmpty();
    if (boardEmpty && _callbacks.isGuestSession && _callbacks.isGuestSession()) {
        co_await _seedGuestBoard();
        co_return;
    }
    if (!boardEmpty) {
        qDebug() << "Start board: the board has nodes, nothing to seed";
        // A board with nodes settles the question for good: if the user empties it later, the
        // stored mark keeps the demo tasks away.
        _demoSeeded = true;
        _storeDevice(u"maybeSeedDemoBoard"_s,
            [this](DeviceStore &store) { store.setBool(_callbacks.state.userKey(demoSeededKey), true); });
        co_await _saveOnboardingCloud();
        co_return;
    }
    // Set once completeOnboarding() has run. Until then an empty board leads to the start choice
    // below, not to demo tasks.
    if (_startChosen) {
        co_await _seedDemoTasks();
        co_return;
    }
    _beginOnboarding();
}

QCoro::Task<void> OnboardingController::_seedDemoTasks()
{
    const std::weak_ptr<bool> alive = _alive;
    const QDateTime now = clockNow();
    // Taken once for all five tasks; the index keeps the ids apart, as in
    // node-demo-1700000000000-0 to node-demo-1700000000000-4.
    const QString stamp = QString::number(now.toMSecsSinceEpoch());
    const QDateTime today = now.date().startOfDay();
    const QString lang = _callbacks.state.isGerman() ? u"de"_s : u"en"_s;
    // Makes raiseHint() ignore whatever adding these tasks would trigger.
    _seeding = true;
    QStringList ids;
    for (int i = 0; i < int(std::size(demoTasks)); ++i) {
        const DemoTask &demo = demoTasks[i];
        Node node;
        node.id = u"node-demo-"_s + stamp + u'-' + QString::number(i);
        node.title = AppTranslations::get(QString::fromUtf16(demo.titleKey), lang);
        node.body = AppTranslations::get(QString::fromUtf16(demo.bodyKey), lang);
        node.kind = u"task"_s;
        node.facets = {u"task"_s};
        node.status = u"open"_s;
        node.stars = demo.stars;
        node.estimateMin = demo.estimateMin;
        // The overdue task is one day (not one calendar day) behind.
        if (demo.deadlineYesterday) {
            // Exactly 24 hours back: if yesterday had only 23 hours because of a clock change,
            // this is 23:00 on the day before it.
            node.deadline = today.addSecs(-86400);
            node.dueDate = today.addSecs(-86400);
        } else if (demo.dueInDays) {
            // 0 gives the start of today and 7 the date a week on. A task without a value, such as
            // the one on hold, keeps no date.
            node.dueDate = *demo.dueInDays == 0 ? today : addCalendarDays(today, *demo.dueInDays);
        }
        node.deferCount = demo.deferCount;
        node.hold = demo.hold;
        node.hardStart = demo.hardStart;
        node.sortOrder = i;
        node.recurrenceInterval = 1;
        node.recurrenceAnchor = u"due_date"_s;
        node.createdAt = now;
        node.updatedAt = now;
        node.touchedAt = now;
        ids.append(node.id);
        co_await _callbacks.addNode(node, false);
        if (alive.expired())
            co_return;
    }
    _seeding = false;
    // The ids are kept so that clearDemoBoard() can later find exactly these tasks.
    _demoNodeIds = ids;
    _demoSeeded = true;
    qDebug() << "Start board: seeded" << ids.size() << "demo tasks";
    _storeDevice(u"maybeSeedDemoBoard"_s, [this](DeviceStore &store) {
        store.setBool(_callbacks.state.userKey(demoSeededKey), true);
        store.setStringList(_callbacks.state.userKey(demoNodeIdsKey), _demoNodeIds);
    });
    co_await _saveOnboardingCloud();
    if (!alive.expired())
        _callbacks.state.notify();
}

// On success maybeSeedDemoBoard() has nothing left to do and returns at once. On failure
// _seedChecked stays as it was, so that method can still try through _seedGuestBoard() after the
// load.
QCoro::Task<void> OnboardingController::seedGuestBoardBeforeLoad()
{
    const std::weak_ptr<bool> alive = _alive;
    const QString lang = _callbacks.state.isGerman() ? u"de"_s : u"en"_s;
    _seeding = true;
    try {
        const qint64 created = co_await _planStore.seedGuestBoard(lang);
        if (alive.expired())
            co_return;
        qDebug() << "Start board: the backend seeded" << created << "items for the guest before the load";
        // Only in memory, as for a seed after the load: the next run asks the backend again.
        _demoSeeded = true;
        _seedChecked = true;
    } catch (...) {
        if (alive.expired())
            co_return;
        _callbacks.state.reportError(u"seedGuestBoardBeforeLoad"_s, std::current_exception(), std::nullopt);
    }
    _seeding = false;
}

QCoro::Task<void> OnboardingController::_seedGuestBoard()
{
    const std::weak_ptr<bool> alive = _alive;
    const QString lang = _callbacks.state.isGerman() ? u"de"_s : u"en"_s;
    _seeding = true;
    try {
        const qint64 created = co_await _planStore.seedGuestBoard(lang);
        if (alive.expired())
            co_return;
        qDebug() << "Start board: the backend seeded" << created << "items for the guest";
        // Only in memory: a failed or lost seed leaves the account undecided for the next run.
        _demoSeeded = true;
    } catch (...) {
        if (alive.expired())
            co_return;
        _callbacks.state.reportError(u"_seedGuestBoard"_s, std::current_exception(), std::nullopt);
    }
    _seeding = false;
    // The items were created in the backend, so they reach the board through a reload. It runs
    // after a failed seed too.
    co_await _callbacks.reloadUserData(true);
}

void OnboardingController::_beginOnboarding()
{
    logEvent(u"signup"_s);
    logEvent(u"onboarding_started"_s);
    // Stays set until completeOnboarding() is called with the user's choice.
    _pending = true;
    _callbacks.state.notify();
}

QCoro::Task<void> OnboardingController::completeOnboarding(QString choice)
{
    const std::weak_ptr<bool> alive = _alive;
    _pending = false;
    _startChosen = true;
    const bool calendarConnected = _callbacks.hasAnyCalendarConnection && _callbacks.hasAnyCalendarConnection();
    logEvent(calendarConnected ? u"onboarding_calendar_connected"_s : u"onboarding_calendar_skipped"_s);
    if (choice == u"demo"_s) {
        logEvent(u"onboarding_start_demo"_s);
        // The check was used up when the start choice came up. Opening it again lets
        // maybeSeedDemoBoard() run once more, and with _startChosen set it goes on to the demo
        // tasks if the board is still empty.
        _seedChecked = false;
        _callbacks.state.notify();
        co_await maybeSeedDemoBoard();
    } else {
        logEvent(choice == u"import"_s ? u"onboarding_start_import"_s : u"onboarding_start_empty"_s);
        // Nothing was seeded, but the mark means that the start is decided, so the choice does not
        // come up again.
        _demoSeeded = true;
        _callbacks.state.notify();
        _storeDevice(u"completeOnboarding"_s,
            [this](DeviceStore &store) { store.setBool(_callbacks.state.userKey(demoSeededKey), true); });
        co_await _saveOnboardingCloud();
    }
    if (alive.expired())
        co_return;
    logEvent(u"onboarding_done"_s);
    // Asked again, because the connection may have changed during the awaits. The hint comes last,
    // since raiseHint() would drop it while the board is being seeded.
    if (_callbacks.hasAnyCalendarConnection && _callbacks.hasAnyCalendarConnection())
        raiseHint(u"hint_capacity"_s);
}

QCoro::Task<void> OnboardingController::clearDemoBoard()
{
    const std::weak_ptr<bool> alive = _alive;
    const QStringList ids = _demoNodeIds;
    for (const QString &id : ids) {
        // Fetched anew for each id, as every deletion changes the list. Tasks the user has already
        // deleted are skipped.
        const QList<Node> nodes = _callbacks.nodes();
        const bool present = std::any_of(nodes.cbegin(), nodes.cend(), [&id](const Node &node) { return node.id == id; });
        if (present)
            co_await _callbacks.deleteNode(id);
        if (alive.expired())
            co_return;
    }
    // Forgotten only after the loop, so the ids stay known if the controller goes away halfway.
    _demoNodeIds.clear();
    _callbacks.state.notify();
    _storeDevice(u"clearDemoBoard"_s, [this](DeviceStore &store) { store.remove(_callbacks.state.userKey(demoNodeIdsKey)); });
    co_await _saveOnboardingCloud();
}

QCoro::Task<void> OnboardingController::keepDemoBoard()
{
    // Only the ids are forgotten: the tasks stay on the board as ordinary nodes, and _demoSeeded
    // is untouched, so nothing is seeded again.
    _demoNodeIds.clear();
    _callbacks.state.notify();
    _storeDevice(u"keepDemoBoard"_s, [this](DeviceStore &store) { store.remove(_callbacks.state.userKey(demoNodeIdsKey)); });
    // The cloud must get the empty list too: a merge takes the cloud's ids when the device has
    // none, which would bring the old ones back.
    co_await _saveOnboardingCloud();
}

void OnboardingController::afterLoadActivation()
{
    if (!_callbacks.state.sessionUserId() || (_callbacks.isGuestSession && _callbacks.isGuestSession()))
        return;
    // logEvent() sends a name it has already logged no second time, so calling this after every
    // load is harmless.
    logEvent(u"active"_s);
    if (_callbacks.hasAnyCalendarConnection && _callbacks.hasAnyCalendarConnection()) {
        logEvent(u"calendar_connected"_s);
        // Logged only with a calendar connected and the outline showing; a callback that is not
        // set counts as no.
        if (_callbacks.showTodayCapacityOutline && _callbacks.showTodayCapacityOutline())
            logEvent(u"capacity_seen"_s);
    }
}

} // namespace kirt
