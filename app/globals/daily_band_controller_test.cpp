/*
 * Drives a DailyBandController on a test clock and compares what it holds in memory with what
 * reaches the device store or the backend's row of the day. One fixture runs without a workspace,
 * so its days stay on the device; the other works against a local backend with a replay queue.
 * Both give the controller the callbacks of a Recorder, whose fields a test changes midway to
 * switch the workspace or the user. Changes return before their upload has ended, so the synced
 * tests settle the controller before they look at the backend, and drain the queue once edits have
 * been made offline.
 */
#include "globals/daily_band_controller.h"

#include "functions/day_review.h"
#include "globals/daily_band_store.h"
#include "integrations/supabase_daily_band_plan_store.h"
#include "integrations/sync_coordinator.h"
#include "support/device_store.h"
#include "testing/moments.h"
#include "testing/signed_in_backend.h"
#include "testing/test_clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <optional>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace kirt {
namespace {

QStringList idsOf(const QList<DailyBandEntry> &entries)
{
    QStringList ids;
    for (const DailyBandEntry &entry : entries)
        ids.append(entry.id);
    return ids;
}

// Keeps the order of the array, which the tests compare as well. An entry without an id gives an
// empty string instead of being skipped, so it still shows up in a comparison.
QStringList rowIds(const QJsonArray &entries)
{
    QStringList ids;
    for (const QJsonValue &entry : entries)
        ids.append(entry.toObject().value(u"id"_s).toString());
    return ids;
}

// The callbacks of a controller, recording what it asked of the state.
struct Recorder {
    int notifications = 0;
    QStringList errors;
    std::optional<QString> workspace;
    QString userPrefix = u"u_me_"_s;
    // While this is null, pendingRows reports that nothing waits.
    SyncCoordinator *sync = nullptr;

    // The lambdas hold this recorder's address and read its fields when called, so a test can
    // switch workspace or user between two steps. The recorder must therefore outlive the
    // controller, and a copied recorder needs its own call to callbacks() to be the one that is
    // asked.
    DailyBandCallbacks callbacks()
    {
        DailyBandCallbacks callbacks;
        callbacks.notify = [this] { ++notifications; };
        // An error without a user key is recorded with nothing after the bar, so the list tells
        // apart what the user would see from what is only logged.
        callbacks.reportError = [this](const QString &where, const std::exception_ptr &, const std::optional<QString> &key) {
            errors.append(where + u'|' + key.value_or(QString()));
        };
        callbacks.workspaceId = [this] { return workspace; };
        callbacks.userPrefix = [this] { return userPrefix; };
        callbacks.pendingRows = [this](const QString &kind) {
            return sync ? sync->pendingPayloads(kind) : QList<QJsonObject>();
        };
        return callbacks;
    }
};

// A controller on this device only: no workspace is active, so nothing goes to a backend.
class DeviceOnlyPlan : public ::testing::Test {
protected:
    // The body runs after all members are built, so the controller is constructed before the
    // shared store is set and only finds it on later calls. The destructor clears the pointer
    // before prefs is destroyed.
    DeviceOnlyPlan() { setSharedPrefs(&prefs); }
    ~DeviceOnlyPlan() override { setSharedPrefs(nullptr); }

    QDate today() const { return clock.now().date(); }
    // Builds the device key as the controller writes it. Month and day are not padded, so kind
    // "log_none_" on 5 March 2025 gives "u_me_daily_band_log_none_2025-3-5". The kind brings the
    // workspace and its closing underscore with it.
    QString key(const QString &kind, const QDate &day) const
    {
        return u"u_me_daily_band_"_s + kind + QString::number(day.year()) + u'-' + QString::number(day.month()) + u'-'
            + QString::number(day.day());
    }
    // A task without a log entry gives a placeholder named "missing", so the checks after it
    // compare plain values and no empty optional is dereferenced.
    DayLogEntry logEntry(const QDate &day, const QString &id)
    {
        DayLogEntry missing;
        missing.id = u"missing"_s;
        return dayLogEntryOf(controller.dayLogOf(day), id).value_or(missing);
    }

    QTemporaryDir dir;
    DeviceStore prefs {dir.filePath(u"prefs.json"_s)};
    // Half past nine is minute 570 of the day, the value the log checks expect wherever a test
    // leaves the clock alone.
    testing::TestClock clock {testing::localAt(2025, 3, 5, 9, 30)};
    Recorder recorder;
    DailyBandStore memory;
    // Never reached without a workspace; it has no backend client to reach.
    SupabaseDailyBandPlanStore planStore;
    // Declared last so that it is destroyed first, while the stores and the recorder it refers to
    // still exist.
    DailyBandController controller {planStore, memory, recorder.callbacks()};
};

struct OffsetCase {
    const char *name;
    int from;
    int requested;
    int shown;
    bool notifies;
};

class DayOffset : public DeviceOnlyPlan, public ::testing::WithParamInterface<OffsetCase> { };

TEST_P(DayOffset, IsClampedToThreeDaysAheadAndNotifiesOnlyOnAChange)
{
    // Brings the controller to the starting offset first. That step may notify too, so only the
    // notifications counted after it belong to the request under test.
    controller.setDailyBandOffset(GetParam().from);
    const int before = recorder.notifications;
    controller.setDailyBandOffset(GetParam().requested);
    EXPECT_EQ(controller.dayOffset(), GetParam().shown);
    EXPECT_EQ(controller.dailyBandDay(), today().addDays(GetParam().shown));
    EXPECT_EQ(recorder.notifications - before, GetParam().notifies ? 1 : 0);
}

// The comparison is with the clamped value: asking for -2 while today is shown gives 0, which
// changes nothing and stays quiet, whereas -2 from offset 2 also gives 0 but notifies.
INSTANTIATE_TEST_SUITE_P(DailyBand, DayOffset,
    ::testing::Values(OffsetCase {"SevenShowsThreeDaysAhead", 0, 7, 3, true},
        OffsetCase {"MinusTwoShowsToday", 2, -2, 0, true}, OffsetCase {"TheCurrentValueIsQuiet", 1, 1, 1, false},
        OffsetCase {"ClampedToTheCurrentValueIsQuiet", 0, -2, 0, false}),
    [](const auto &info) { return std::string(info.param.name); });

struct LogMinuteCase {
    const char *name;
    QTime now;
    int offset;
    qint64 addedMin;
};

class LogMinute : public DeviceOnlyPlan, public ::testing::WithParamInterface<LogMinuteCase> { };

TEST_P(LogMinute, AnAdditionIsLoggedAtTheCurrentMinuteForTodayAndAtZeroAhead)
{
    clock.setNow(QDateTime(today(), GetParam().now));
    controller.setDailyBandOffset(GetParam().offset);
    controller.planOnDailyBand(u"t1"_s);
    // Read after the offset was set, so it is the shown day that the task was placed on and not
    // always today.
    const QDate day = controller.dailyBandDay();
    EXPECT_EQ(idsOf(controller.dailyBandEntriesOf(day)), QStringList {u"t1"_s});
    EXPECT_EQ(logEntry(day, u"t1"_s).addedMin, GetParam().addedMin);

    // The clock has not moved since the addition, so the removal must carry the same minute, or
    // zero again for a day ahead.
    controller.removeFromDailyBand(u"t1"_s);
    EXPECT_EQ(logEntry(day, u"t1"_s).removedMin, GetParam().addedMin);
}

// Today's minutes count from midnight: 9:30 is 9 * 60 + 30 = 570 and 23:59 is 1439. A day ahead
// has no current minute, so it logs 0 even one minute before that day begins.
INSTANTIATE_TEST_SUITE_P(DailyBand, LogMinute,
    ::testing::Values(LogMinuteCase {"TodayAtHalfPastNine", QTime(9, 30), 0, 570},
        LogMinuteCase {"TwoDaysAhead", QTime(9, 30), 2, 0}, LogMinuteCase {"TomorrowLateAtNight", QTime(23, 59), 1, 0},
        LogMinuteCase {"TodayJustBeforeMidnight", QTime(23, 59), 0, 1439}),
    [](const auto &info) { return std::string(info.param.name); });

struct NewBreakCase {
    const char *name;
    const char16_t *id;
    qint64 minutes;
};

class NewBreak : public DeviceOnlyPlan, public ::testing::WithParamInterface<NewBreakCase> { };

TEST_P(NewBreak, GetsAFreshIdAndItsLength)
{
    // The same request is made twice without moving the clock, so an id built from the time alone
    // would come out the same for both breaks.
    controller.planOnDailyBand(QString::fromUtf16(GetParam().id));
    controller.planOnDailyBand(QString::fromUtf16(GetParam().id));
    const QList<DailyBandEntry> entries = controller.dailyBandEntries();
    ASSERT_EQ(entries.size(), 2) << "two breaks made in the same microsecond stay two";
    for (const DailyBandEntry &entry : entries) {
        EXPECT_TRUE(entry.isBreak());
        EXPECT_EQ(entry.minutes, GetParam().minutes);
    }
    // The first break takes the clock's microseconds as they are; only the second has to give way
    // to stay distinct.
    EXPECT_EQ(entries[0].id, u"break:"_s + QString::number(clock.epochMicros()));
    EXPECT_NE(entries[0].id, entries[1].id);
    EXPECT_TRUE(controller.dayLogOf(today()).isEmpty()) << "breaks stay out of the day log";
}

INSTANTIATE_TEST_SUITE_P(DailyBand, NewBreak,
    ::testing::Values(NewBreakCase {"ThirtyMinutes", u"break:new:30", 30},
        NewBreakCase {"UnreadableLengthIsFifteen", u"break:new:x", 15}),
    [](const auto &info) { return std::string(info.param.name); });

struct BreakDoneCase {
    const char *name;
    bool pinned;
    qint64 startMin;
    qint64 doneMin;
};

class BreakDone : public DeviceOnlyPlan, public ::testing::WithParamInterface<BreakDoneCase> { };

TEST_P(BreakDone, APinnedBreakThatIsOverIsDoneAtItsEnd)
{
    controller.planOnDailyBand(u"break:new:20"_s);
    const QString id = controller.dailyBandEntries().first().id;
    controller.setDailyBandBreakPinned(id, GetParam().pinned, GetParam().startMin);
    // Moves to minute 840, later than every start in the table, so whether the break is over
    // depends only on its start plus its 20 minutes.
    clock.setNow(QDateTime(today(), QTime(14, 0)));
    controller.setDailyBandBreakDone(id, true);
    EXPECT_EQ(controller.dailyBandEntries().first().doneMin, GetParam().doneMin);
    // The start is kept for an unpinned break as well, and marking the break done does not change
    // it.
    EXPECT_EQ(controller.dailyBandEntries().first().notBeforeMin, GetParam().startMin);
    controller.setDailyBandBreakDone(id, false);
    EXPECT_EQ(controller.dailyBandEntries().first().doneMin, std::nullopt);
}

// A pinned break from 720 ends at 740, which lies before 840, so it is done at 740. One from 830
// would end at 850, still ahead, so the current minute 840 counts. An unpinned break has no fixed
// end and takes 840 too.
INSTANTIATE_TEST_SUITE_P(DailyBand, BreakDone,
    ::testing::Values(BreakDoneCase {"PinnedAndOver", true, 720, 740}, BreakDoneCase {"Unpinned", false, 720, 840},
        BreakDoneCase {"PinnedAndNotOverYet", true, 830, 840}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DeviceOnlyPlan, CarryingOverFromAWeekAgoPlansTheTaskAtTheEndOfToday)
{
    const QDate weekAgo = today().addDays(-7);
    controller.planOnDailyBand(u"other"_s);
    // Written only after the task above was planned, because storing a day clears the device's
    // days before yesterday and would have removed these rows. They go straight to the device, as
    // an earlier run would have left them.
    prefs.setString(key(u"none_"_s, weekAgo), uR"([{"id":"t1","nb":0}])"_s);
    prefs.setString(key(u"log_none_"_s, weekAgo), uR"([{"id":"t1","a":600,"c":2}])"_s);
    // The review shows the old day before anything is carried.
    ASSERT_EQ(idsOf(controller.dailyBandEntriesOf(weekAgo)), QStringList {u"t1"_s});

    controller.carryOverFromReview(weekAgo, u"t1"_s);
    EXPECT_EQ(idsOf(controller.dailyBandEntriesOf(today())), (QStringList {u"other"_s, u"t1"_s}));
    const DayLogEntry carried = logEntry(today(), u"t1"_s);
    // The count continues from the reviewed day's log, where it was 2, so today's entry holds 2 +
    // 1 = 3.
    EXPECT_EQ(carried.carried, 3);
    EXPECT_EQ(carried.addedMin, 570);
    EXPECT_FALSE(carried.moved);
    // Carrying over stored today, which clears the week-old keys from the device. The old day can
    // still be read here because it was taken into memory before the carry-over.
    const DayLogEntry left = logEntry(weekAgo, u"t1"_s);
    EXPECT_TRUE(left.moved);
    EXPECT_FALSE(left.parked);
    EXPECT_EQ(left.removedMin, std::nullopt) << "a past day's plan is not changed";
    EXPECT_EQ(idsOf(controller.dailyBandEntriesOf(weekAgo)), QStringList {u"t1"_s});

    // The device ends with the newest log of each day.
    EXPECT_EQ(prefs.getString(key(u"log_none_"_s, today())), dayLogEncode(controller.dayLogOf(today())));
    // Comparing with the encoded memory shows that the last write of the carry-over reached the
    // device, and not a state from between its steps.
    EXPECT_EQ(prefs.getString(key(u"none_"_s, today())), dailyBandEncode(controller.dailyBandEntriesOf(today())));

    // Carrying over again does not plan the task twice.
    controller.carryOverFromReview(today().addDays(-1), u"t1"_s);
    EXPECT_EQ(idsOf(controller.dailyBandEntriesOf(today())), (QStringList {u"other"_s, u"t1"_s}));
    // The count is taken from the day being reviewed and not from today's entry, so it drops from
    // 3 to 0 + 1 = 1.
    EXPECT_EQ(logEntry(today(), u"t1"_s).carried, 1) << "yesterday's log has no entry for it";
}

TEST_F(DeviceOnlyPlan, ParkingFromTodaysReviewTakesTheTaskOffToday)
{
    controller.planOnDailyBand(u"t1"_s);
    controller.planOnDailyBand(u"t2"_s);
    clock.setNow(QDateTime(today(), QTime(17, 0)));
    controller.parkFromReview(today(), u"t1"_s);
    EXPECT_EQ(idsOf(controller.dailyBandEntries()), QStringList {u"t2"_s});
    const DayLogEntry parked = logEntry(today(), u"t1"_s);
    EXPECT_TRUE(parked.parked);
    EXPECT_FALSE(parked.moved);
    // 17:00 is minute 1020. Today's plan can still change, so parking also logs a removal, unlike
    // the past day in the carry-over test.
    EXPECT_EQ(parked.removedMin, 1020);
    EXPECT_TRUE(recorder.errors.isEmpty()) << recorder.errors.join(u", ").toStdString();
}

TEST_F(DeviceOnlyPlan, WithoutAWorkspaceTheDayStaysOnTheDeviceUnderNone)
{
    controller.planOnDailyBand(u"t1"_s);
    controller.setDailyBandReleased({u"m1"_s, u"m2"_s}, true);
    controller.setDailyBandChecked({u"m3"_s}, true);
    // Takes back one of the two released keys. One key remains, so the stored list can be compared
    // without relying on the order of a set.
    controller.setDailyBandReleased({u"m1"_s}, false);
    EXPECT_EQ(prefs.getString(key(u"none_"_s, today())), uR"([{"id":"t1","nb":0}])"_s);
    EXPECT_EQ(prefs.getStringList(key(u"open_none_"_s, today())), QStringList {u"m2"_s});
    EXPECT_EQ(prefs.getStringList(key(u"checked_none_"_s, today())), QStringList {u"m3"_s});
    EXPECT_FALSE(controller.uploadsPending());
    EXPECT_TRUE(memory.touchedAt.isEmpty()) << "nothing was queued for upload";

    // A later run reads the day back from the device.
    DailyBandStore freshMemory;
    // Shares the device store but starts with an empty memory, so whatever it shows must have been
    // read from the device.
    DailyBandController later(planStore, freshMemory, recorder.callbacks());
    EXPECT_EQ(idsOf(later.dailyBandEntries()), QStringList {u"t1"_s});
    EXPECT_EQ(later.dailyBandReleasedKeys(), QSet<QString> {u"m2"_s});
    EXPECT_EQ(later.dailyBandCheckedKeys(), QSet<QString> {u"m3"_s});
    EXPECT_EQ(later.dayLogOf(today()).size(), 1);
}

TEST_F(DeviceOnlyPlan, StoringADayRemovesTheDevicesDaysBeforeYesterdayOfEveryWorkspace)
{
    // With the clock on 5 March, the days up to 3 March are stale. The keys cover plan, log and
    // released meetings in several workspaces, and the last one ends in no readable date, which
    // counts as stale too.
    const QStringList stale {key(u"w2_"_s, today().addDays(-2)), key(u"log_none_"_s, today().addDays(-30)),
        key(u"open_w1_"_s, today().addDays(-2)), u"u_me_daily_band_w1_x"_s};
    // Yesterday, 4 March, is the oldest day that stays. Another user's key survives however old it
    // is, and so does a key that belongs to no plan.
    const QStringList kept {key(u"w2_"_s, today().addDays(-1)), key(u"checked_w1_"_s, today().addDays(2)),
        u"u_other_daily_band_w1_2020-1-1"_s, u"theme_dark"_s};
    for (const QString &k : stale + kept)
        prefs.setString(k, u"[]"_s);
    // Storing a single day under "none" is enough to clear the stale keys of the other workspaces.
    controller.planOnDailyBand(u"t1"_s);
    for (const QString &k : stale)
        EXPECT_FALSE(prefs.containsKey(k)) << k.toStdString();
    for (const QString &k : kept)
        EXPECT_TRUE(prefs.containsKey(k)) << k.toStdString();
}

TEST_F(DeviceOnlyPlan, ReviewNoteAndTimeLiveInMemoryOnly)
{
    // The note is trimmed before it is kept. One that is blank after trimming clears the note, so
    // the day reads as having none instead of an empty text.
    testing::runTask(controller.setDayNote(today(), u"  Calm day  "_s));
    EXPECT_EQ(controller.dayNoteOf(today()), u"Calm day"_s);
    testing::runTask(controller.setDayNote(today(), u"   "_s));
    EXPECT_EQ(controller.dayNoteOf(today()), std::nullopt);
    testing::runTask(controller.setDayReviewed(today(), true));
    EXPECT_EQ(controller.dayReviewedAt(today()), clock.now());
    testing::runTask(controller.setDayReviewed(today(), false));
    EXPECT_EQ(controller.dayReviewedAt(today()), std::nullopt);
    EXPECT_FALSE(testing::runTask(controller.loadReviewDay(today()))) << "no workspace, nothing to load";
}

// The controller against the local backend, with the personal workspace active.
class SyncedPlan : public ::testing::Test {
protected:
    SyncedPlan()
    {
        // The plan's day is the clock's, and the replay passes move the clock on: a run late in
        // the evening would cross midnight halfway. The tests start on a morning instead.
        backend.clock->setNow(QDateTime(backend.clock->now().date().addDays(1), QTime(9, 0)));
        recorder.workspace = backend.workspace;
        recorder.userPrefix = u"u_"_s + backend.user.id + u'_';
        // Lets the controller see rows still waiting in the replay queue, which a load must prefer
        // to older backend rows.
        recorder.sync = backend.sync.get();
    }

    QDate today() const { return backend.clock->now().date(); }
    // The backend's days are padded ISO dates such as 2025-03-05, unlike the unpadded dates in the
    // device keys.
    QString dbDay(const QDate &day) const { return day.toString(Qt::ISODate); }
    // A day without a row gives an empty object, so the checks on its fields fail normally instead
    // of reading past an empty array.
    QJsonObject backendRow(const QDate &day)
    {
        const QJsonArray rows = backend.rows(u"daily_band_plans?select=*&day=eq."_s + dbDay(day));
        return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
    }
    // Waits for the controller's own uploads only. An upload handed to the replay queue counts as
    // ended, so rows can still be waiting in the coordinator afterwards. A timeout marks the test
    // as failed but returns only from this helper.
    void settle(DailyBandController &ctl)
    {
        ASSERT_TRUE(backend.waitUntil([&] { return !ctl.uploadsPending(); }));
    }
    // A failed upload waits for its second try.
    bool retryWaiting()
    {
        // A timer due within the retry delay is the sign that the first try has failed and the
        // second is scheduled.
        return backend.waitUntil([&] {
            const auto due = backend.clock->timeToNextTimer();
            return due && *due <= SyncCoordinator::retryDelay;
        });
    }
    // Runs the replay passes until the queue is empty. The clock moves to the next pass only
    // once the last one has finished: moving it while the backend's answer is on its way would
    // let a loaded machine run the clock hours ahead, past midnight.
    bool drain(SyncCoordinator &sync)
    {
        int passesFinished = 0;
        // Ends the connection when the function returns, since the lambda refers to the local
        // counter.
        QObject watcher;
        QObject::connect(&sync, &SyncCoordinator::replayPassFinished, &watcher, [&] { ++passesFinished; });
        // Set while a pass started by the clock is under way; a timer that started no pass
        // holds the clock only for a while.
        std::optional<QElapsedTimer> pass;
        // Measures real time, so the 30 second limit holds however far the test clock is moved.
        QElapsedTimer waited;
        waited.start();
        while (sync.pendingCount() > 0 && waited.elapsed() < 30000) {
            // A pass is over once it has reported its end, or after five real seconds if it never
            // does, so a timer unrelated to the replay cannot block the loop.
            if (pass && (passesFinished > 0 || pass->elapsed() > 5000))
                pass.reset();
            const auto due = backend.clock->timeToNextTimer();
            // Within a pass only its own short waits (the request pacing) are let pass.
            const std::chrono::milliseconds limit = pass ? std::chrono::milliseconds(1000)
                                                         : std::chrono::milliseconds(SyncCoordinator::replayInterval);
            if (due && *due <= limit) {
                // Reset before the clock moves, because a pass may start and finish inside
                // advance(). The counter is then already above zero and no pass is marked as under
                // way.
                passesFinished = 0;
                backend.clock->advance(*due);
                if (!pass && passesFinished == 0) {
                    pass.emplace();
                    pass->start();
                }
            } else {
                // Lets the backend's answers arrive, waiting at most 50 ms at a time so that the
                // loop comes back to check the timers and its limit.
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            }
        }
        return sync.pendingCount() == 0;
    }
    // The plan upserts sent since the last call, their entries' ids in order.
    QList<QStringList> sentPlans()
    {
        // Failed tries are included, since these are the requests as sent. Rows without entries,
        // such as those of a review, are skipped. Taking the requests removes them, so a second
        // call starts afresh.
        QList<QStringList> plans;
        for (const HttpRequest &request : backend.takeRequests("POST", u"/rest/v1/daily_band_plans"_s)) {
            const QJsonObject row = QJsonDocument::fromJson(request.body.value_or(QByteArray())).object();
            if (row.contains(u"entries"_s))
                plans.append(rowIds(row.value(u"entries"_s).toArray()));
        }
        return plans;
    }

    testing::SignedInBackend backend;
    Recorder recorder;
    DailyBandStore memory;
    SupabaseDailyBandPlanStore planStore {&backend.client, backend.sync.get()};
    DailyBandController controller {planStore, memory, recorder.callbacks()};
};

TEST_F(SyncedPlan, UploadsOfOneDayNeverOvertakeEachOther)
{
    // The first upload fails once and waits for its second try; the change made meanwhile must
    // not reach the backend before it, or the older plan would land last.
    backend.server().failRequestsContaining({uR"("id":"alpha","nb":0}])"_s});
    // The failing text closes the array right after alpha, so it matches only a plan that ends
    // with alpha. A plan with beta behind it would get through, and would show in the order below
    // if it overtook.
    controller.planOnDailyBand(u"alpha"_s);
    ASSERT_TRUE(retryWaiting());
    controller.planOnDailyBand(u"beta"_s);
    backend.server().failRequestsContaining({});
    settle(controller);

    // The second try repeats the plan as it was when that upload's turn came, although beta is in
    // memory by then. Beta goes out with the next upload.
    EXPECT_EQ(sentPlans(), (QList<QStringList> {{u"alpha"_s}, {u"alpha"_s}, {u"alpha"_s, u"beta"_s}}));
    const QJsonObject row = backendRow(today());
    EXPECT_EQ(rowIds(row.value(u"entries"_s).toArray()), (QStringList {u"alpha"_s, u"beta"_s}));
    EXPECT_EQ(row.value(u"log"_s).toArray().size(), 2);
    EXPECT_EQ(backend.sync->pendingCount(), 0);
    EXPECT_TRUE(recorder.errors.isEmpty()) << recorder.errors.join(u", ").toStdString();
}

TEST_F(SyncedPlan, ASecondDeviceMergesThePlanAndUploadsItsOwnDays)
{
    controller.planOnDailyBand(u"t1"_s);
    controller.setDailyBandChecked({u"m1"_s}, true);
    backend.run(controller.setDayNote(today(), u"Good day"_s));
    settle(controller);

    // The second device has its own plan for tomorrow that the backend has never seen.
    Recorder other = recorder;
    DailyBandStore otherMemory;
    const QDate tomorrow = today().addDays(1);
    // With a workspace active its id takes the place of "none" in the device key.
    const QString tomorrowKey = u"u_"_s + backend.user.id + u"_daily_band_"_s + backend.workspace + u'_'
        + QString::number(tomorrow.year()) + u'-' + QString::number(tomorrow.month()) + u'-'
        + QString::number(tomorrow.day());
    backend.prefs.setString(tomorrowKey, uR"([{"id":"later","nb":0}])"_s);
    DailyBandController second(planStore, otherMemory, other.callbacks());
    backend.run(second.loadDailyBandFromServer());
    EXPECT_EQ(idsOf(second.dailyBandEntries()), QStringList {u"t1"_s});
    EXPECT_EQ(second.dailyBandCheckedKeys(), QSet<QString> {u"m1"_s});
    // Notes are not kept on the device, so this one can only have come from the backend's row.
    EXPECT_EQ(second.dayNoteOf(today()), u"Good day"_s);
    EXPECT_EQ(second.dayLogOf(today()).size(), 1);
    // The load itself queued an upload for tomorrow, although nothing was changed on this device.
    settle(second);
    EXPECT_EQ(rowIds(backendRow(tomorrow).value(u"entries"_s).toArray()), QStringList {u"later"_s});

    // A review loaded for one day brings the other device's note.
    backend.run(second.setDayNote(today(), u"Changed there"_s));
    EXPECT_TRUE(backend.run(controller.loadReviewDay(today())));
    EXPECT_EQ(controller.dayNoteOf(today()), u"Changed there"_s);
    EXPECT_TRUE(backend.run(controller.loadReviewDay(today().addDays(30)))) << "no row is no failure";
    EXPECT_TRUE(recorder.errors.isEmpty()) << recorder.errors.join(u", ").toStdString();
}

TEST_F(SyncedPlan, ALoadAnsweredAfterAWorkspaceSwitchChangesNothing)
{
    // The row is put straight into the backend, so the controller could learn of the task only
    // through the load.
    backend.seed(u"daily_band_plans"_s,
        {QJsonObject {{u"workspace_id"_s, backend.workspace}, {u"user_id"_s, backend.user.id},
            {u"day"_s, dbDay(today())}, {u"entries"_s, QJsonArray {QJsonObject {{u"id"_s, u"t1"_s}, {u"nb"_s, 0}}}}}});
    QCoro::Task<void> load = controller.loadDailyBandFromServer();
    // The load ran up to its first wait when it was called and has already read the old workspace.
    // No event has been processed since, so the switch comes before the answer.
    recorder.workspace = u"elsewhere"_s;
    backend.run(std::move(load));
    // Switched back so that the check reads the day the answer was meant for; the other
    // workspace's day would be empty in any case.
    recorder.workspace = backend.workspace;
    EXPECT_TRUE(controller.dailyBandEntries().isEmpty());
    EXPECT_EQ(recorder.notifications, 0);
}

TEST_F(SyncedPlan, OfflineEditsArriveInOrderOnceTheBackendIsBackAlsoAfterARestart)
{
    backend.server().stop();
    controller.planOnDailyBand(u"first"_s);
    controller.planOnDailyBand(u"second"_s);
    controller.setDailyBandOffset(1);
    controller.planOnDailyBand(u"tomorrow"_s);
    backend.run(controller.setDayNote(today(), u"Written offline"_s));
    settle(controller);
    // The two changes of today share one waiting plan row: today's plan, tomorrow's plan and
    // today's review make three.
    EXPECT_EQ(backend.sync->pendingCount(), 3) << "one plan per day and the review wait for replay";
    EXPECT_TRUE(backend.sync->isOffline());
    backend.sync->dispose();
    QCoreApplication::processEvents();

    // The app starts again: a new memory and a coordinator that restores the queue.
    ASSERT_TRUE(backend.server().start());
    SyncCoordinator restored(&backend.client);
    restored.setUserId(backend.user.id);
    restored.start();
    ASSERT_EQ(restored.pendingCount(), 3);
    Recorder next = recorder;
    // The copied recorder still points to the disposed coordinator, so it is turned to the one
    // that restored the queue before its callbacks are used.
    next.sync = &restored;
    DailyBandStore nextMemory;
    SupabaseDailyBandPlanStore nextStore(&backend.client, &restored);
    DailyBandController restarted(nextStore, nextMemory, next.callbacks());
    // The queue holds newer days than the backend, whichever reaches the load first.
    backend.run(restarted.loadDailyBandFromServer());
    EXPECT_EQ(idsOf(restarted.dailyBandEntries()), (QStringList {u"first"_s, u"second"_s}));
    EXPECT_EQ(restarted.dayNoteOf(today()), u"Written offline"_s);
    settle(restarted);
    // Settling covers the controller's own uploads; the restored rows go out only in the replay
    // passes that this runs.
    ASSERT_TRUE(drain(restored));
    const QJsonObject row = backendRow(today());
    EXPECT_EQ(rowIds(row.value(u"entries"_s).toArray()), (QStringList {u"first"_s, u"second"_s}));
    EXPECT_EQ(row.value(u"log"_s).toArray().size(), 2);
    EXPECT_EQ(row.value(u"note"_s), u"Written offline"_s);
    EXPECT_EQ(rowIds(backendRow(today().addDays(1)).value(u"entries"_s).toArray()), QStringList {u"tomorrow"_s});

    // A later change of the day still starts from the offline edits.
    restarted.planOnDailyBand(u"third"_s);
    // The new upload carries all three tasks, which shows that the replay left the day in memory
    // complete.
    settle(restarted);
    EXPECT_EQ(rowIds(backendRow(today()).value(u"entries"_s).toArray()),
        (QStringList {u"first"_s, u"second"_s, u"third"_s}));
}

TEST_F(SyncedPlan, AnotherUsersSessionNeverCarriesTheDay)
{
    backend.server().failRequestsContaining({u"first"_s});
    controller.planOnDailyBand(u"first"_s);
    ASSERT_TRUE(retryWaiting());
    // Another user signs in while the second upload waits behind the first.
    controller.planOnDailyBand(u"second"_s);
    // An upload belongs to the user prefix under which it was queued. The one for "second" finds
    // another prefix when its turn comes and is dropped, but still counts as ended, so settling
    // does not hang.
    recorder.userPrefix = u"u_someone_else_"_s;
    backend.server().failRequestsContaining({});
    settle(controller);
    // Both requests belong to the first upload, its failed try and its second one, which was
    // already under way when the user changed.
    EXPECT_EQ(sentPlans(), (QList<QStringList> {{u"first"_s}, {u"first"_s}}))
        << "the waiting upload was not sent in the other user's session";
}

} // namespace
} // namespace kirt
