// The guard and the replay queue on the test clock, with scripted writes. Replays of restored
// writes go to an address where nothing listens (the backend is "unreachable"); what the real
// backend does with them is tested in the sync contract tests.

#include "integrations/backend_client.h"
#include "integrations/backend_errors.h"
#include "integrations/pending_writes_store.h"
#include "integrations/sync_coordinator.h"
#include "models/row_codec.h"
#include "support/device_store.h"
#include "testing/run_task.h"
#include "testing/test_clock.h"
#include "testing/unreachable_backend.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using kirt::testing::runTask;
using kirt::testing::TestClock;
using kirt::testing::unreachableBackendAddress;

namespace kirt {
namespace {

// What one run of a scripted write does.
enum class Outcome {
    // Each value fixes both what the coroutine does and how long it takes on the test clock. Those
    // without a delay finish during the call that starts them, so a test can place the end of a
    // write exactly relative to other writes.
    Succeed,
    Refuse,
    Unreachable,
    HangThenSucceed,
    ServerError,     // 503 without a wait
    Throttled,       // 429 asking for a wait of 3 s
    TimedOut,        // 408
    SlowUnreachable, // no answer after 1 s
    SlowSucceed,     // succeeds after 1 s
};

// Shared between the test, which reads runs, and the write, which consumes outcomes. The list must
// hold at least one outcome, since a run reads its last element even when nothing else is left.
struct Script {
    std::deque<Outcome> outcomes; // the last one repeats
    int runs = 0;
};

// The script is taken by value so that the coroutine's frame owns a share of it and can resume
// after a delay even when the caller has dropped its own handle.
QCoro::Task<void> runScripted(std::shared_ptr<Script> script)
{
    // Counted before any suspension or throw, so a run that is still waiting already shows in
    // runs, and the text of a refusal carries the number of its own run.
    ++script->runs;
    // The front is consumed only while something follows it. With {Unreachable, Unreachable,
    // Succeed}, runs 1 and 2 fail, and run 3 and every later one succeed.
    const Outcome outcome = script->outcomes.size() > 1 ? script->outcomes.front() : script->outcomes.back();
    if (script->outcomes.size() > 1)
        script->outcomes.pop_front();
    switch (outcome) {
    case Outcome::Succeed:
        co_return;
    case Outcome::Refuse:
        throw BackendError(400, u"PGRST204"_s, u"refused run "_s + QString::number(script->runs));
    case Outcome::Unreachable:
        // Status 0 stands for no answer at all. It is what turns the offline mark on, unlike the
        // 503, 429 and 408 below, which are answers.
        throw BackendError(0, u"network_error"_s, u"ConnectionRefusedError"_s);
    case Outcome::HangThenSucceed:
        // Longer than the 25 s replay interval, so that a timer tick is sure to fall inside a pass
        // that runs this write.
        co_await Clock::current().delay(40s);
        co_return;
    case Outcome::ServerError:
        throw BackendError(503, u"XX000"_s, u"unavailable"_s);
    case Outcome::Throttled: {
        BackendError error(429, u"PGRST429"_s, u"Too many requests"_s);
        // Three seconds differ from the coordinator's default throttle wait of 1 s and stay below
        // its 60 s bound, so a test can tell that the wait asked for was used.
        error.setRetryAfter(3s);
        throw error;
    }
    case Outcome::TimedOut:
        throw BackendError(408, QString(), u"Request Timeout"_s);
    case Outcome::SlowUnreachable:
        co_await Clock::current().delay(1s);
        throw BackendError(0, u"network_error"_s, u"RemoteHostClosedError"_s);
    case Outcome::SlowSucceed:
        co_await Clock::current().delay(1s);
        co_return;
    }
}

// Pairs the script with an operation that plays it. Each call of the operation takes the next
// outcome of the same script, so first try, second try and replays are consecutive entries. Tests
// that do not look at runs keep only the second member.
std::pair<std::shared_ptr<Script>, WriteOperation> scripted(std::initializer_list<Outcome> outcomes)
{
    auto script = std::make_shared<Script>();
    script->outcomes = outcomes;
    // The lambda holds the script by shared pointer and hands a copy to the coroutine, so neither
    // the queue's copy of the operation nor a running write depends on the test's local variable.
    return {script, [script] { return runScripted(script); }};
}

// Built from the id alone, so two calls with the same id compare equal and a test can check a
// queued or stored payload against a fresh row.
QJsonObject nodeRow(const QString &id)
{
    return {{u"id"_s, id}, {u"title"_s, QString(u"Task "_s + id)}, {u"workspace_id"_s, u"ws"_s}};
}

// Gives each test its own clock, preference file and backend client. A test creates its
// coordinator as a local object, which therefore goes before the fixture members that its
// callbacks write to.
class SyncTest : public ::testing::Test {
protected:
    SyncTest() :
        _clock(QDateTime(QDate(2025, 3, 4), QTime(9, 0))),
        _prefs(_dir.filePath(u"prefs.json"_s)),
        _client(BackendClient::Options {{unreachableBackendAddress(), u"anon"_s}})
    {
        // The pending writes are loaded and saved through this process-wide pointer, so it has to
        // be set before a coordinator starts.
        setSharedPrefs(&_prefs);
    }
    // The body runs before the members are destroyed, so the shared pointer is cleared while the
    // store still exists and the next test does not find a dangling one.
    ~SyncTest() override { setSharedPrefs(nullptr); }

    // A coordinator started on the stored queue, for user-1.
    std::unique_ptr<SyncCoordinator> started()
    {
        auto coordinator = std::make_unique<SyncCoordinator>(&_client);
        // The user is set before start() because start() restores the queue of the signed-in user;
        // entries of other users are then set aside instead of being counted.
        coordinator->setUserId(u"user-1"_s);
        coordinator->onPermanentFailure = [this](const QString &kind, const std::exception &error) {
            // Keeps the kind and the error text together, so one comparison shows which write was
            // given up and on which run.
            _givenUp.append(kind + u": "_s + QString::fromUtf8(error.what()));
        };
        coordinator->onQueueDrained = [this](int count) { _drained.append(count); };
        coordinator->start();
        return coordinator;
    }

    // Takes raw text so that a test can store unknown kinds or broken JSON. It has to be called
    // before started(), since the stored queue is read once, at the start.
    void storeQueue(const QString &text) { _prefs.setString(PendingWritesStore::storageKey, text); }
    QList<PersistedWrite> storedQueue() const
    {
        // The optional is dereferenced unchecked, so the key must have been written already.
        // Changes of the queue reach the store through the event loop, which is why tests call
        // processEvents() before looking at them here.
        return PendingWritesStore::decode(*_prefs.getString(PendingWritesStore::storageKey));
    }

    // Runs a guarded write through both tries and answers whether it failed.
    bool guardFails(SyncCoordinator &coordinator, WriteOperation operation, const QString &label,
        SyncCoordinator::GuardOptions options = {})
    {
        // The first try runs inside this call, up to its first suspension, so by the time the
        // clock moves the write is already waiting for its second try.
        auto task = coordinator.guard(std::move(operation), label, std::move(options));
        // Just long enough for the second try to start, so this helper suits outcomes that end at
        // once. It also moves the replay timer on: every call brings a pass that is already
        // scheduled 400 ms nearer.
        _clock.advance(SyncCoordinator::retryDelay);
        try {
            runTask(std::move(task));
            return false;
        } catch (const BackendError &) {
            // Only the backend's own error counts as a failed write; an exception of another type
            // passes through and fails the test.
            return true;
        }
    }

    // Members are built in this order: the directory comes first because the store's file path is
    // taken from it, and it is removed last.
    QTemporaryDir _dir;
    TestClock _clock;
    DeviceStore _prefs;
    BackendClient _client;
    QStringList _givenUp;
    // One entry per report, so a test sees both the counts and how often the queue was announced
    // as drained.
    QList<int> _drained;
};

TEST_F(SyncTest, AWriteThatFailsOnceSucceedsAfterOneWaitOf400Ms)
{
    auto coordinator = started();
    auto [queued, queuedRun] = scripted({Outcome::Unreachable});
    // Sets the stage: both tries fail without an answer, which leaves one queued tag write and the
    // offline mark for the next write to clear.
    guardFails(*coordinator, queuedRun, u"upsertTag"_s, {u"tag-1"_s, std::nullopt});
    ASSERT_EQ(coordinator->pendingCount(), 1);
    ASSERT_TRUE(coordinator->isOffline());

    // A refusal on the first try still gets the second one; only the second error decides whether
    // a write is queued.
    auto [script, run] = scripted({Outcome::Refuse, Outcome::Succeed});
    auto task = coordinator->guard(run, u"upsertTag"_s, {u"tag-1"_s, std::nullopt});
    EXPECT_EQ(script->runs, 1);
    _clock.advance(399ms);
    EXPECT_EQ(script->runs, 1);
    _clock.advance(1ms);
    EXPECT_EQ(script->runs, 2);
    EXPECT_NO_THROW(runTask(std::move(task)));
    EXPECT_FALSE(coordinator->isOffline());
    EXPECT_EQ(coordinator->pendingCount(), 0) << "the queued write of the same kind and key is obsolete";
    // The queued write never ran again, yet it counts as one that went through because the newer
    // write made it obsolete.
    EXPECT_EQ(_drained, QList<int> {1});
}

TEST_F(SyncTest, ARefusedWriteFailsWithTheSecondErrorAndIsNotQueued)
{
    auto coordinator = started();
    auto [script, run] = scripted({Outcome::Refuse});
    auto task = coordinator->guard(run, u"upsertNode"_s, {u"n1"_s, nodeRow(u"n1"_s)});
    // Far beyond the 400 ms, to show that no third try follows: the script would refuse again and
    // runs would reach 3.
    _clock.advance(10s);
    EXPECT_EQ(script->runs, 2);
    try {
        runTask(std::move(task));
        FAIL();
    } catch (const BackendError &error) {
        // The run number in the text tells the two errors apart: the caller gets the one of run 2.
        EXPECT_EQ(error.message(), u"refused run 2"_s);
    }
    EXPECT_EQ(coordinator->pendingCount(), 0);
    EXPECT_FALSE(coordinator->isOffline());
    // Neither the retry delay nor a replay timer is left, since a refused write does not enter the
    // queue.
    EXPECT_EQ(_clock.pendingTimers(), 0);
}

TEST_F(SyncTest, AnUnreachableWriteIsQueuedStoredAndStillReported)
{
    auto coordinator = started();
    QSignalSpy offline(coordinator.get(), &SyncCoordinator::isOfflineChanged);
    auto [script, run] = scripted({Outcome::Unreachable});
    EXPECT_TRUE(guardFails(*coordinator, run, u"upsertNode"_s, {u"n1"_s, nodeRow(u"n1"_s)}));
    EXPECT_EQ(script->runs, 2);
    EXPECT_EQ(coordinator->pendingCount(), 1);
    EXPECT_TRUE(coordinator->isOffline());
    // Both tries found no backend, but the signal reports a change of the mark, so it comes once.
    EXPECT_EQ(offline.size(), 1);
    EXPECT_EQ(coordinator->pendingNodeUpserts(), QList<QJsonObject> {nodeRow(u"n1"_s)});

    // Storing is put off to the event loop, so the device holds the write only after the events
    // have run.
    QCoreApplication::processEvents();
    const QList<PersistedWrite> stored = storedQueue();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].kind, u"upsertNode"_s);
    EXPECT_EQ(stored[0].payload, nodeRow(u"n1"_s));
    EXPECT_EQ(stored[0].userId, u"user-1"_s);
    const QString text = *_prefs.getString(PendingWritesStore::storageKey);
    EXPECT_TRUE(text.startsWith(u"[{\"id\":\""_s)) << "compact, with the keys in their fixed order";
    EXPECT_TRUE(text.contains(u"\",\"kind\":\"upsertNode\",\"payload\":{"_s));
}

TEST_F(SyncTest, ANewerWriteReplacesTheQueuedOneOfTheSameKindAndKey)
{
    auto coordinator = started();
    guardFails(*coordinator, scripted({Outcome::Unreachable}).second, u"upsertNode"_s, {u"n1"_s, nodeRow(u"n1"_s)});
    guardFails(*coordinator, scripted({Outcome::Unreachable}).second, u"upsertNode"_s, {u"n2"_s, nodeRow(u"n2"_s)});
    QJsonObject newer = nodeRow(u"n1"_s);
    newer.insert(u"title"_s, u"renamed"_s);
    // The replacement takes its place by its own issue order, not that of the write it replaces,
    // so n1 now stands behind n2.
    guardFails(*coordinator, scripted({Outcome::Unreachable}).second, u"upsertNode"_s, {u"n1"_s, newer});
    // Writes without a key never replace each other.
    guardFails(*coordinator, scripted({Outcome::Unreachable}).second, u"insertEdge"_s);
    guardFails(*coordinator, scripted({Outcome::Unreachable}).second, u"insertEdge"_s);
    // Two node writes remain of three, plus the two edge writes without a key: 2 + 2 = 4. Only 2 s
    // have passed on the clock, so no replay pass has touched them.
    EXPECT_EQ(coordinator->pendingCount(), 4);
    EXPECT_EQ(coordinator->pendingNodeUpserts(), (QList<QJsonObject> {nodeRow(u"n2"_s), newer}));
}

// An edit still waiting for its pause is on the device at once, so that no end of the process
// loses it; it is not a pending write of this run (no count, no replay, no announcement).
TEST_F(SyncTest, AKeptEditIsStoredAtOnceReplacedNotDuplicatedAndGoesWithItsWrite)
{
    auto coordinator = started();
    QSignalSpy counts(coordinator.get(), &SyncCoordinator::pendingCountChanged);
    QJsonObject renamed = nodeRow(u"n1"_s);
    renamed.insert(u"title"_s, u"renamed"_s);
    coordinator->hold(u"upsertNode"_s, {u"n1"_s, nodeRow(u"n1"_s)}, u"user-1"_s);
    // Same kind and key as the first one, so the stored queue must hold this row alone.
    coordinator->hold(u"upsertNode"_s, {u"n1"_s, renamed}, u"user-1"_s);
    QCoreApplication::processEvents();
    const QList<PersistedWrite> stored = storedQueue();
    ASSERT_EQ(stored.size(), 1) << "made again, the kept edit is replaced";
    EXPECT_EQ(stored[0].payload, renamed);
    EXPECT_EQ(stored[0].userId, u"user-1"_s);
    EXPECT_TRUE(coordinator->holdsWrite(u"upsertNode"_s, u"n1"_s));
    EXPECT_EQ(coordinator->pendingCount(), 0);
    EXPECT_EQ(counts.size(), 0);
    EXPECT_TRUE(coordinator->pendingNodeUpserts().isEmpty());
    EXPECT_EQ(_clock.pendingTimers(), 0) << "no replay pass for it";

    auto [script, run] = scripted({Outcome::Succeed});
    // No clock step is needed: the first try succeeds during the call, and the success takes the
    // kept edit with it.
    runTask(coordinator->guard(run, u"upsertNode"_s, {u"n1"_s, renamed}));
    QCoreApplication::processEvents();
    EXPECT_TRUE(storedQueue().isEmpty()) << "sent, it leaves the device's queue";
    EXPECT_FALSE(coordinator->holdsWrite(u"upsertNode"_s, u"n1"_s));
    EXPECT_TRUE(_drained.isEmpty()) << "a write that went out on its own is not announced as synced";
}

// One way in which a kept edit can end, with what must be left of it. The two counts are separate
// because a kept edit is stored without being pending, while a queued write is both.
struct KeptEditEnd {
    const char *name;
    // Not used when released is set, since then no write is sent.
    Outcome write;     // what the edit's own write meets
    bool released;     // the edit is given up before its write (a completion, a delete)
    int storedAfter;   // kept or queued copies on the device afterwards
    int pendingAfter;
};

class KeptEditEnds : public SyncTest, public ::testing::WithParamInterface<KeptEditEnd> {};

TEST_P(KeptEditEnds, OneCopyAtMost)
{
    const KeptEditEnd &c = GetParam();
    auto coordinator = started();
    coordinator->hold(u"upsertNode"_s, {u"n1"_s, nodeRow(u"n1"_s)}, u"user-1"_s);
    if (c.released) {
        coordinator->release(u"upsertNode"_s, u"n1"_s);
    } else {
        auto [script, run] = scripted({c.write});
        // The write has the same kind, key and payload as the kept edit, as when the pause of the
        // edit is over and it is sent.
        guardFails(*coordinator, run, u"upsertNode"_s, {u"n1"_s, nodeRow(u"n1"_s)});
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(storedQueue().size(), c.storedAfter);
    // Before the write this count was 0 although an edit was stored; it becomes 1 only when the
    // write itself fails and is queued.
    EXPECT_EQ(coordinator->pendingCount(), c.pendingAfter);
}

// Unreachable leaves one stored copy, not two, as the queued write takes the place of the kept
// one. After a refusal nothing may stay stored, or the next start would restore an edit that the
// backend has turned down.
INSTANTIATE_TEST_SUITE_P(Sync, KeptEditEnds,
    ::testing::Values(KeptEditEnd {"QueuedInItsPlaceWhenUnreachable", Outcome::Unreachable, false, 1, 1},
        KeptEditEnd {"GoneWhenRefused", Outcome::Refuse, false, 0, 0},
        KeptEditEnd {"GoneWhenReleased", Outcome::Succeed, true, 0, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SyncTest, AKeptEditComesBackAsAPendingWriteAtTheNextStart)
{
    auto before = started();
    before->hold(u"upsertNode"_s, {u"n1"_s, nodeRow(u"n1"_s)}, u"user-1"_s);
    QCoreApplication::processEvents();
    // The process ends here without a close: what the device holds is what the next start finds.
    before.reset();
    auto next = started();
    EXPECT_EQ(next->pendingCount(), 1);
    EXPECT_EQ(next->pendingNodeUpserts(), QList<QJsonObject> {nodeRow(u"n1"_s)});
    EXPECT_EQ(_clock.pendingTimers(), 1) << "replayed like every restored write";
}

TEST_F(SyncTest, QueuedWritesReplayInOrderEvery25Seconds)
{
    auto coordinator = started();
    // The two failures are used up by the two tries of the guard, so the third outcome belongs to
    // the first replay.
    auto [first, firstRun] = scripted({Outcome::Unreachable, Outcome::Unreachable, Outcome::Succeed});
    auto [second, secondRun] = scripted({Outcome::Unreachable, Outcome::Unreachable, Outcome::Succeed});
    guardFails(*coordinator, firstRun, u"insertEdge"_s);
    guardFails(*coordinator, secondRun, u"deleteEdge"_s);
    ASSERT_EQ(coordinator->pendingCount(), 2);

    // The first write was queued at 0.4 s and the second guard ended at 0.8 s. This step leads to
    // 24.8 s, before the first tick can be due; the next one leads to 25.8 s, past it.
    _clock.advance(24s);
    EXPECT_EQ(first->runs, 2);
    _clock.advance(1s);
    EXPECT_EQ(first->runs, 3);
    EXPECT_EQ(second->runs, 3);
    EXPECT_EQ(coordinator->pendingCount(), 0);
    EXPECT_FALSE(coordinator->isOffline());
    EXPECT_EQ(_drained, QList<int> {2}) << "one report with the number of writes that went through";
    EXPECT_EQ(_clock.pendingTimers(), 0) << "the timer exists only while writes are queued";
    _clock.advance(100s);
    EXPECT_EQ(_drained, QList<int> {2});
}

TEST_F(SyncTest, WhileStillUnreachableAPassStopsAndCountsNoAttempt)
{
    auto coordinator = started();
    auto [first, firstRun] = scripted({Outcome::Unreachable});
    auto [second, secondRun] = scripted({Outcome::Unreachable});
    guardFails(*coordinator, firstRun, u"insertEdge"_s);
    guardFails(*coordinator, secondRun, u"deleteEdge"_s);

    // Ten passes are more than the six refusals that give a write up, so the test would lose the
    // first write if an unreachable backend counted as an attempt.
    _clock.advance(SyncCoordinator::replayInterval * 10);
    // Two tries of the guard and one run in each of the ten passes. Each pass ends at this write,
    // so the second one stays at its two guard tries.
    EXPECT_EQ(first->runs, 2 + 10);
    EXPECT_EQ(second->runs, 2) << "the writes behind keep their order";
    EXPECT_EQ(coordinator->pendingCount(), 2) << "nothing is lost while offline";
    EXPECT_TRUE(_givenUp.isEmpty());
    EXPECT_TRUE(coordinator->isOffline());
}

TEST_F(SyncTest, AWriteRefusedInSixPassesIsGivenUp)
{
    auto coordinator = started();
    auto [refused, refusedRun] = scripted({Outcome::Unreachable, Outcome::Unreachable, Outcome::Refuse});
    // Refused in the first pass and accepted in the second, which shows that a refusal neither
    // blocks nor removes the writes behind it.
    auto [later, laterRun] = scripted({Outcome::Unreachable, Outcome::Unreachable, Outcome::Refuse, Outcome::Succeed});
    guardFails(*coordinator, refusedRun, u"deleteTag"_s, {u"tag-1"_s, std::nullopt});
    guardFails(*coordinator, laterRun, u"deleteArea"_s);

    // Passes one by one: after the first both writes have one refusal; the second sends the later
    // write; after the fifth the tag delete has five refusals and is still queued; the sixth gives
    // it up on its run 2 + 6 = 8.
    _clock.advance(SyncCoordinator::replayInterval);
    EXPECT_EQ(refused->runs, 3);
    EXPECT_EQ(later->runs, 3) << "a refusal does not stop the pass";
    EXPECT_EQ(coordinator->pendingCount(), 2);
    _clock.advance(SyncCoordinator::replayInterval);
    EXPECT_EQ(coordinator->pendingCount(), 1);
    _clock.advance(SyncCoordinator::replayInterval * 3);
    EXPECT_EQ(refused->runs, 2 + 5);
    EXPECT_TRUE(_givenUp.isEmpty());
    _clock.advance(SyncCoordinator::replayInterval);
    EXPECT_EQ(refused->runs, 2 + 6);
    EXPECT_EQ(_givenUp, QStringList {u"deleteTag: BackendError(status 400, code PGRST204): refused run 8"_s});
    EXPECT_EQ(coordinator->pendingCount(), 0);
    // The write that was given up ends the queue but is not counted: only the area delete went
    // through.
    EXPECT_EQ(_drained, QList<int> {1});
    _clock.advance(SyncCoordinator::replayInterval * 3);
    EXPECT_EQ(refused->runs, 8);
}

TEST_F(SyncTest, AServerErrorKeepsAWriteQueuedWithoutHoldingUpTheOthers)
{
    auto coordinator = started();
    auto [failing, failingRun] = scripted({Outcome::Unreachable, Outcome::Unreachable, Outcome::ServerError});
    auto [later, laterRun] = scripted({Outcome::Unreachable, Outcome::Unreachable, Outcome::Succeed});
    guardFails(*coordinator, failingRun, u"insertEdge"_s);
    guardFails(*coordinator, laterRun, u"deleteEdge"_s);
    ASSERT_TRUE(coordinator->isOffline());

    _clock.advance(SyncCoordinator::replayInterval);
    EXPECT_EQ(later->runs, 3) << "the pass goes on past a server error";
    EXPECT_EQ(coordinator->pendingCount(), 1);
    EXPECT_FALSE(coordinator->isOffline()) << "the backend answered: the write is pending, the app is online";

    _clock.advance(SyncCoordinator::replayInterval * 10);
    // Two guard tries, one run in the pass above and one in each of these ten: 2 + 1 + 10 = 13,
    // well past the limit for refusals.
    EXPECT_EQ(failing->runs, 2 + 11);
    EXPECT_TRUE(_givenUp.isEmpty()) << "server errors never give a write up";
    EXPECT_EQ(coordinator->pendingCount(), 1);

    // A write that meets a server error on both tries waits as pending; the app stays online.
    EXPECT_TRUE(guardFails(*coordinator, scripted({Outcome::ServerError}).second, u"deleteArea"_s));
    EXPECT_EQ(coordinator->pendingCount(), 2);
    EXPECT_FALSE(coordinator->isOffline());
}

TEST_F(SyncTest, AThrottledWriteIsQueuedWaitsAsAskedAndNeverCounts)
{
    auto coordinator = started();
    // Two throttles meet the guard, the third meets the first replay, and the success comes after
    // the wait inside that same pass.
    auto [throttled, throttledRun]
        = scripted({Outcome::Throttled, Outcome::Throttled, Outcome::Throttled, Outcome::Succeed});
    // The second try comes after the usual 400 ms even though the backend asked for 3 s; the wait
    // asked for is kept in the replay pass.
    EXPECT_TRUE(guardFails(*coordinator, throttledRun, u"upsertTag"_s, {u"tag-1"_s, std::nullopt}));
    ASSERT_EQ(coordinator->pendingCount(), 1) << "a throttle is not a refusal";
    EXPECT_FALSE(coordinator->isOffline());

    // The write was queued when the guard ended, so the tick falls exactly at the end of this step
    // and the 3 s start here: 2999 ms are too short by one.
    _clock.advance(SyncCoordinator::replayInterval);
    EXPECT_EQ(throttled->runs, 3);
    _clock.advance(2999ms);
    EXPECT_EQ(throttled->runs, 3) << "the pass waits the 3 s the backend asked for";
    _clock.advance(1ms);
    EXPECT_EQ(throttled->runs, 4);
    EXPECT_EQ(coordinator->pendingCount(), 0);

    auto [timedOut, timedOutRun] = scripted({Outcome::TimedOut});
    guardFails(*coordinator, timedOutRun, u"deleteTag"_s, {u"tag-2"_s, std::nullopt});
    _clock.advance(SyncCoordinator::replayInterval * 10);
    // One run per pass: unlike the 429 above, a 408 is not sent again within the same pass. Ten
    // passes without giving up show that it does not count as a refusal either.
    EXPECT_EQ(timedOut->runs, 2 + 10);
    EXPECT_TRUE(_givenUp.isEmpty());
    EXPECT_EQ(coordinator->pendingCount(), 1);
}

// How the older of two writes of one node ends, relative to a newer delete that is queued
// while the older one is still on its way.
struct OlderWriteCase {
    const char *name;
    Outcome firstTry;
    Outcome secondTry;
};

class OlderWrite : public SyncTest, public ::testing::WithParamInterface<OlderWriteCase> { };

// The upsert is issued at 0 s and the delete at 0.5 s; the delete fails at 0.5 s and 0.9 s and is
// then queued. The last step leads to 2.9 s, when the upsert has ended in every case. Issue order
// must decide, not the order in which the two complete.
TEST_P(OlderWrite, NeverUndoesANewerDeleteOfTheSameNode)
{
    auto coordinator = started();
    auto [older, olderRun] = scripted({GetParam().firstTry, GetParam().secondTry});
    auto olderTask = coordinator->guard(olderRun, u"upsertNode"_s, {u"n1"_s, nodeRow(u"n1"_s)});
    _clock.advance(500ms);
    EXPECT_TRUE(guardFails(*coordinator, scripted({Outcome::Unreachable}).second, u"deleteNode"_s,
        {u"n1"_s, QJsonObject {{u"id"_s, u"n1"_s}}}));
    _clock.advance(2s);
    // Whether the older guard fails or completes depends on the case, so both are accepted; what
    // counts is the queue afterwards.
    try {
        runTask(std::move(olderTask));
    } catch (const BackendError &) { }
    EXPECT_EQ(coordinator->pendingNodeDeletes(), QSet<QString> {u"n1"_s});
    EXPECT_TRUE(coordinator->pendingNodeUpserts().isEmpty());
    EXPECT_EQ(coordinator->pendingCount(), 1);
}

// In the first case the upsert's first try ends at 1 s and its retry is due at 1.4 s. In the other
// two the retry starts at 0.4 s and ends at 1.4 s. So the delete, queued at 0.9 s, meets an upsert
// before its retry, one about to fail and one about to succeed.
INSTANTIATE_TEST_SUITE_P(SyncTest, OlderWrite,
    ::testing::Values(OlderWriteCase {"RetryDueAfterTheNewerWrite", Outcome::SlowUnreachable, Outcome::Succeed},
        OlderWriteCase {"RetryFailsAfterTheNewerWrite", Outcome::Unreachable, Outcome::SlowUnreachable},
        OlderWriteCase {"RetrySucceedsAfterTheNewerWrite", Outcome::Unreachable, Outcome::SlowSucceed}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SyncTest, AnOlderWriteIsNotSentAgainAfterANewerOneWentThrough)
{
    auto coordinator = started();
    auto [older, olderRun] = scripted({Outcome::Unreachable, Outcome::Succeed});
    auto olderTask = coordinator->guard(olderRun, u"upsertNode"_s, {u"n1"_s, nodeRow(u"n1"_s)});
    // Issued and completed while the upsert waits for its second try, with no clock step in
    // between.
    runTask(coordinator->guard(
        scripted({Outcome::Succeed}).second, u"deleteNode"_s, {u"n1"_s, QJsonObject {{u"id"_s, u"n1"_s}}}));
    _clock.advance(SyncCoordinator::retryDelay);
    // The skipped upsert completes without an error, since a newer write has already settled what
    // the node is.
    EXPECT_NO_THROW(runTask(std::move(olderTask)));
    EXPECT_EQ(older->runs, 1) << "sending the upsert after the delete would bring the node back";
    EXPECT_EQ(coordinator->pendingCount(), 0);
}

// The name is logged only after the script ended without throwing, so the log lists successful
// runs in the order they completed.
QCoro::Task<void> logged(std::shared_ptr<QStringList> log, QString name, std::shared_ptr<Script> script)
{
    co_await runScripted(script);
    log->append(name);
}

TEST_F(SyncTest, AnUpsertWithAnotherWriteOfItsRowInBetweenKeepsItsPlace)
{
    auto coordinator = started();
    auto log = std::make_shared<QStringList>();
    const auto write = [&](const QString &name, const QString &label, const QString &key) {
        auto script = std::make_shared<Script>();
        // The guard uses up the two failures, which puts the write into the queue; the success,
        // and with it the log entry, comes from the replay.
        script->outcomes = {Outcome::Unreachable, Outcome::Unreachable, Outcome::Succeed};
        guardFails(*coordinator, [log, name, script] { return logged(log, name, script); }, label,
            {key, QJsonObject {{u"id"_s, key}}});
    };
    // Tag upserts can be sent together as a batch. Were the save of t1 moved up to join the one of
    // t2, the delete of t1 would run after it and remove the tag that was saved last.
    write(u"save t2"_s, u"upsertTag"_s, u"t2"_s);
    write(u"delete t1"_s, u"deleteTag"_s, u"t1"_s);
    write(u"save t1"_s, u"upsertTag"_s, u"t1"_s);
    _clock.advance(SyncCoordinator::replayInterval);
    EXPECT_EQ(*log, (QStringList {u"save t2"_s, u"delete t1"_s, u"save t1"_s}));
    EXPECT_EQ(coordinator->pendingCount(), 0);
}

TEST_F(SyncTest, ATickDuringARunningPassDoesNothing)
{
    auto coordinator = started();
    // The write is queued at 0.4 s. The pass starts at 25.4 s and lasts until 65.4 s, and the tick
    // at 50.4 s falls into it; a second pass would raise runs to 4.
    auto [slow, slowRun] = scripted({Outcome::Unreachable, Outcome::Unreachable, Outcome::HangThenSucceed});
    guardFails(*coordinator, slowRun, u"insertEdge"_s);
    _clock.advance(25s); // the pass starts and waits 40 s
    EXPECT_EQ(slow->runs, 3);
    _clock.advance(25s); // a tick while it runs
    EXPECT_EQ(slow->runs, 3);
    _clock.advance(15s); // the pass ends
    EXPECT_EQ(coordinator->pendingCount(), 0);
    EXPECT_EQ(slow->runs, 3);
}

TEST_F(SyncTest, RestoreTakesTheReplayableKindsAndArmsTheDrainReport)
{
    // The entries have no user_id and are still taken up for the signed-in user.
    storeQueue(uR"([{"id":"w1","kind":"upsertNode","payload":{"id":"n1","title":"A"}},
                    {"id":"w2","kind":"deleteNodes","payload":{"ids":["n2","n3"]}},
                    {"id":"w3","kind":"archiveBoard","payload":{"from_node":"a"}}])"_s);
    auto coordinator = started();
    EXPECT_EQ(coordinator->pendingCount(), 2);
    EXPECT_EQ(coordinator->pendingNodeUpserts(), (QList<QJsonObject> {{{u"id"_s, u"n1"_s}, {u"title"_s, u"A"_s}}}));
    EXPECT_EQ(coordinator->pendingNodeDeletes(), (QSet<QString> {u"n2"_s, u"n3"_s}));
    EXPECT_EQ(_clock.pendingTimers(), 1);
    // The unknown kind stays stored until the next publish rewrites the queue.
    EXPECT_EQ(storedQueue().size(), 3);

    // A deleteNodes write has no "id" in its payload, so its key is the stored id: a guarded
    // write with that key makes it obsolete.
    runTask(coordinator->guard(scripted({Outcome::Succeed}).second, u"deleteNodes"_s, {u"w2"_s, std::nullopt}));
    EXPECT_EQ(coordinator->pendingNodeDeletes(), QSet<QString>());
    QCoreApplication::processEvents();
    // Only w1 is left: w2 is obsolete, and rewriting the queue also removed w3, which was never
    // taken into it.
    EXPECT_EQ(storedQueue().size(), 1);

    // An edit of the restored node that goes through drains the queue.
    runTask(coordinator->guard(scripted({Outcome::Succeed}).second, u"upsertNode"_s, {u"n1"_s, nodeRow(u"n1"_s)}));
    EXPECT_EQ(coordinator->pendingCount(), 0);
    // Both restored writes were made obsolete by guarded ones, so nothing was replayed, yet they
    // make one report of two when the second leaves.
    EXPECT_EQ(_drained, QList<int> {2});
    EXPECT_EQ(_clock.pendingTimers(), 0);
    QCoreApplication::processEvents();
    // A drained queue is stored as an empty list; the key itself stays.
    EXPECT_EQ(*_prefs.getString(PendingWritesStore::storageKey), u"[]"_s);
}

TEST_F(SyncTest, AnUnreadableStoredQueueIsIgnored)
{
    // An object instead of a list, text that is not JSON, an entry without a kind, and a payload
    // that is a list. The start must survive each one with an empty queue and no timer.
    for (const QString &stored :
        {u"{\"id\":\"w1\"}"_s, u"not json"_s, u"[{\"id\":\"w1\",\"payload\":{\"id\":\"n1\"}}]"_s,
            u"[{\"id\":\"w1\",\"kind\":\"deleteNode\",\"payload\":[\"n1\"]}]"_s}) {
        storeQueue(stored);
        auto coordinator = started();
        EXPECT_EQ(coordinator->pendingCount(), 0) << stored.toStdString();
        EXPECT_EQ(_clock.pendingTimers(), 0);
    }
}

TEST_F(SyncTest, WithNothingStoredNothingIsPublished)
{
    auto coordinator = started();
    QSignalSpy counts(coordinator.get(), &SyncCoordinator::pendingCountChanged);
    runTask(coordinator->guard(scripted({Outcome::Succeed}).second, u"upsertNode"_s, {u"n1"_s, nodeRow(u"n1"_s)}));
    EXPECT_EQ(counts.size(), 0);
    EXPECT_EQ(_clock.pendingTimers(), 0);
    // A success with an empty queue changes nothing, so not even an empty list is written.
    EXPECT_FALSE(_prefs.containsKey(PendingWritesStore::storageKey));
    EXPECT_TRUE(_drained.isEmpty());
}

TEST_F(SyncTest, RestoredWritesStayQueuedWhileTheBackendIsUnreachable)
{
    storeQueue(uR"([{"id":"w1","kind":"deleteNode","payload":{"id":"n1"},"user_id":"user-1"}])"_s);
    auto coordinator = started();
    QSignalSpy passes(coordinator.get(), &SyncCoordinator::replayPassFinished);
    _clock.advance(25s);
    // The replay goes through the real client, whose answer arrives over the event loop in real
    // time, so moving the test clock cannot finish the pass. The spy waits for at most 5 s.
    ASSERT_TRUE(passes.wait(5000));
    EXPECT_EQ(coordinator->pendingCount(), 1);
    EXPECT_TRUE(coordinator->isOffline());
    EXPECT_TRUE(_givenUp.isEmpty());
}

TEST_F(SyncTest, ADeleteOfANodeDropsItsQueuedUpserts)
{
    auto coordinator = started();
    guardFails(*coordinator, scripted({Outcome::Unreachable}).second, u"upsertNode"_s, {u"n1"_s, nodeRow(u"n1"_s)});
    guardFails(*coordinator, scripted({Outcome::Unreachable}).second, u"upsertNode"_s, {u"n2"_s, nodeRow(u"n2"_s)});
    guardFails(*coordinator, scripted({Outcome::Unreachable}).second, u"upsertNode"_s, {u"n3"_s, nodeRow(u"n3"_s)});

    // Queued delete: the upsert may not run after it.
    guardFails(*coordinator, scripted({Outcome::Unreachable}).second, u"deleteNode"_s,
        {u"n1"_s, QJsonObject {{u"id"_s, u"n1"_s}}});
    EXPECT_EQ(coordinator->pendingNodeUpserts(), (QList<QJsonObject> {nodeRow(u"n2"_s), nodeRow(u"n3"_s)}));

    // A delete of many that went through.
    runTask(coordinator->guard(scripted({Outcome::Succeed}).second, u"deleteNodes"_s,
        {std::nullopt, QJsonObject {{u"ids"_s, QJsonArray {u"n2"_s, u"n3"_s}}}}));
    EXPECT_TRUE(coordinator->pendingNodeUpserts().isEmpty());
    // The delete of n1 is still unsent and unrelated to n2 and n3, so it stays.
    EXPECT_EQ(coordinator->pendingNodeDeletes(), QSet<QString> {u"n1"_s});
}

TEST_F(SyncTest, AnUpsertOfANodeDropsItsQueuedDeletes)
{
    auto coordinator = started();
    guardFails(*coordinator, scripted({Outcome::Unreachable}).second, u"deleteNode"_s,
        {u"n1"_s, QJsonObject {{u"id"_s, u"n1"_s}}});
    guardFails(*coordinator, scripted({Outcome::Unreachable}).second, u"deleteNodes"_s,
        {std::nullopt, QJsonObject {{u"ids"_s, QJsonArray {u"n1"_s, u"n2"_s}}}});
    // The delete is undone: the node comes back and no replay may remove it again.
    runTask(coordinator->guard(scripted({Outcome::Succeed}).second, u"upsertNode"_s, {u"n1"_s, nodeRow(u"n1"_s)}));
    // The single delete of n1 is removed whole, while the one of n1 and n2 only loses n1. That
    // leaves one write.
    EXPECT_EQ(coordinator->pendingNodeDeletes(), QSet<QString> {u"n2"_s});
    EXPECT_EQ(coordinator->pendingCount(), 1);
    QCoreApplication::processEvents();
    const QList<PersistedWrite> stored = storedQueue();
    ASSERT_EQ(stored.size(), 1);
    // The shortened list must reach the device too, or a restart would restore the delete of n1
    // and remove the node again.
    EXPECT_EQ(stored[0].payload.value(u"ids"_s).toArray(), QJsonArray {u"n2"_s});
}

// A reload puts the queued writes back over what it read; a write of the other kind still on
// its way says more about the node than the queued one.
TEST_F(SyncTest, AQueuedWriteOvertakenByARunningOneIsNotReportedAsPending)
{
    auto coordinator = started();
    guardFails(*coordinator, scripted({Outcome::Unreachable}).second, u"upsertNode"_s, {u"n1"_s, nodeRow(u"n1"_s)});
    guardFails(*coordinator, scripted({Outcome::Unreachable}).second, u"deleteNode"_s,
        {u"n2"_s, QJsonObject {{u"id"_s, u"n2"_s}}});
    guardFails(*coordinator, scripted({Outcome::Unreachable}).second, u"deleteNodes"_s,
        {std::nullopt, QJsonObject {{u"ids"_s, QJsonArray {u"n3"_s}}}});

    // The three guards are started but not awaited, so they are all on their way for 1 s while the
    // pending writes are read. n2 and n3 cover both forms of a queued delete, by id and by list.
    auto deleting = coordinator->guard(scripted({Outcome::SlowSucceed}).second, u"deleteNode"_s,
        {u"n1"_s, QJsonObject {{u"id"_s, u"n1"_s}}});
    auto restoring = coordinator->guard(scripted({Outcome::SlowSucceed}).second, u"upsertNode"_s,
        {u"n2"_s, nodeRow(u"n2"_s)});
    auto restoringMany = coordinator->guard(scripted({Outcome::SlowSucceed}).second, u"upsertNode"_s,
        {u"n3"_s, nodeRow(u"n3"_s)});
    EXPECT_TRUE(coordinator->pendingNodeUpserts().isEmpty()) << "n1 is being deleted";
    EXPECT_TRUE(coordinator->pendingNodeDeletes().isEmpty()) << "n2 and n3 are being written again";

    // Completion turns the overtaken writes from hidden into obsolete: all three leave the queue,
    // the list delete as well because its only id is gone.
    _clock.advance(1s);
    runTask(std::move(deleting));
    runTask(std::move(restoring));
    runTask(std::move(restoringMany));
    EXPECT_TRUE(coordinator->pendingNodeUpserts().isEmpty());
    EXPECT_TRUE(coordinator->pendingNodeDeletes().isEmpty());
    EXPECT_EQ(coordinator->pendingCount(), 0);
}

TEST_F(SyncTest, TheQueueBelongsToItsUser)
{
    storeQueue(uR"([{"id":"w1","kind":"deleteNode","payload":{"id":"a1"},"user_id":"user-1"},
                    {"id":"w2","kind":"deleteNode","payload":{"id":"b1"},"user_id":"user-2"}])"_s);
    auto coordinator = started();
    EXPECT_EQ(coordinator->pendingNodeDeletes(), QSet<QString> {u"a1"_s});
    // Given no payload, this write cannot be rebuilt and so lives in memory only.
    guardFails(*coordinator, scripted({Outcome::Unreachable}).second, u"insertEdge"_s);
    EXPECT_EQ(coordinator->pendingCount(), 2);

    coordinator->setUserId(u"user-2"_s);
    EXPECT_EQ(coordinator->pendingCount(), 1) << "only user-2's write; the memory-only one cannot be kept";
    EXPECT_EQ(coordinator->pendingNodeDeletes(), QSet<QString> {u"b1"_s});

    coordinator->setUserId(QString()); // signed out
    EXPECT_EQ(coordinator->pendingCount(), 0);
    EXPECT_EQ(_clock.pendingTimers(), 0);
    QCoreApplication::processEvents();
    // The deletes of a1 and b1; the edge write was lost at the change of user.
    EXPECT_EQ(storedQueue().size(), 2) << "both users' writes stay stored";

    coordinator->setUserId(u"user-1"_s);
    EXPECT_EQ(coordinator->pendingNodeDeletes(), QSet<QString> {u"a1"_s});
    // Taking up a user's writes again also starts the replay timer that signing out had stopped.
    EXPECT_EQ(_clock.pendingTimers(), 1);
}

TEST(PersistedWriteForm, KeysInTheirFixedOrder)
{
    const PersistedWrite write {u"w1"_s, u"deleteNodes"_s, {{u"ids"_s, QJsonArray {u"a"_s, u"b"_s}}}, u"user-1"_s};
    EXPECT_EQ(PendingWritesStore::encode({write}),
        u"[{\"id\":\"w1\",\"kind\":\"deleteNodes\",\"payload\":{\"ids\":[\"a\",\"b\"]},\"user_id\":\"user-1\"}]"_s);
    // Decoding gives back an equal write, so a queue survives being stored and loaded unchanged.
    EXPECT_EQ(PendingWritesStore::decode(PendingWritesStore::encode({write})), QList<PersistedWrite> {write});
    EXPECT_EQ(PendingWritesStore::encode({}), u"[]"_s);
    // The id is a number here; a field of the wrong type is rejected with an error, not converted
    // to text.
    EXPECT_THROW(
        PersistedWrite::fromJson({{u"id"_s, 1}, {u"kind"_s, u"k"_s}, {u"payload"_s, QJsonObject {}}}), RowTypeError);
}

TEST(PersistedWriteForm, WithoutADeviceStoreLoadsNothingAndSavesNothing)
{
    // Stands outside the fixture, so the missing store is set up by hand; loading then gives an
    // empty list and saving does nothing.
    setSharedPrefs(nullptr);
    EXPECT_TRUE(PendingWritesStore::loadAll().isEmpty());
    EXPECT_NO_THROW(PendingWritesStore::saveAll({}));
}

} // namespace
} // namespace kirt
