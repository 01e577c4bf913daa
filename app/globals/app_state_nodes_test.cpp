/*
 * Drives AppState against a test backend and checks both sides: the list at once, and the requests
 * and rows after the write. A typical test seeds rows, loads them, edits, moves the test clock and
 * waits for the writes. The clock stands still unless something moves it, so pauses can be
 * measured to the millisecond. A restart is played by a second SyncCoordinator that reads what the
 * first one stored, and one test starts and kills a real process.
 */
#include "globals/app_state.h"

#include "app_translations.h"
#include "functions/attention.h"
#include "functions/date_utils.h"
#include "globals/app_messenger.h"
#include "integrations/backend_client.h"
#include "integrations/pending_writes_store.h"
#include "integrations/sync_coordinator.h"
#include "integrations/write_tracking_node_store.h"
#include "support/device_store.h"
#include "testing/child_process.h"
#include "testing/node_fixture.h"
#include "testing/node_writes.h"
#include "testing/run_task.h"
#include "testing/signed_in_backend.h"
#include "testing/test_clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <thread>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace kirt {
namespace {

// The path node upserts are posted to; the tests filter the recorded requests by it.
const QString nodesPath = u"/rest/v1/nodes"_s;

// A task row as another device would have stored it.
QJsonObject taskRow(const QString &id, const QString &workspace, const QString &title)
{
    Node node = testing::openTask(id, QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
    node.title = title;
    node.workspaceId = workspace;
    return node.toJson();
}

using testing::waitForWrites;

// The application state of a signed-in user with the personal workspace active.
class NodeWritesTest : public ::testing::Test {
protected:
    NodeWritesTest()
    {
        messenger.mount(&host);
        // Needed before load(): without an active workspace a reload returns at once and the list
        // stays empty.
        state._setActiveWorkspaceId(backend.workspace);
    }

    // A missing row gives a null string, so a comparison with a title fails instead of reading
    // past an empty array.
    QString backendTitle(const QString &id)
    {
        const QJsonArray rows = backend.rows(u"nodes?select=title&id=eq."_s + id);
        return rows.isEmpty() ? QString() : rows.first().toObject().value(u"title"_s).toString();
    }
    // Copies the node as the state has it and changes the title alone. The id must be in the list,
    // since the pointer is not checked.
    Node edited(const QString &id, const QString &title)
    {
        Node node = *state.findNodeById(id);
        node.title = title;
        return node;
    }
    // Loads the backend's nodes into the state, as a session load does.
    void load()
    {
        backend.run(state._reloadNodesFromServer());
        // What was requested up to here is forgotten, so the tests count just their own requests.
        backend.requests.clear();
    }

    // The order of the members matters: the state holds pointers to the backend and the messenger,
    // so it is declared after them and destroyed before them.
    testing::SignedInBackend backend;
    AppMessenger messenger;
    QObject host;
    AppState state {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger}};
    // Argument 0 of a recorded signal is the text, argument 1 the colour.
    QSignalSpy snackBars {&messenger, &AppMessenger::snackBarRequested};
};

// The edits come at 0, 200 and 400 ms, so the single write is due at 1000 ms.
TEST_F(NodeWritesTest, EditsReachTheBackendOnce600msAfterTheLastChange)
{
    backend.seed(u"nodes"_s, {taskRow(u"t1"_s, backend.workspace, u"Draft"_s)});
    load();
    ASSERT_NE(state.findNodeById(u"t1"_s), nullptr);

    for (const QString &title : {u"D"_s, u"Dr"_s, u"Dra"_s}) {
        state.updateNode(edited(u"t1"_s, title));
        EXPECT_EQ(state.findNodeById(u"t1"_s)->title, title) << "the local list changes at once";
        backend.clock->advance(200ms);
    }
    // Gives a write that was wrongly started the time to arrive; checked at once, an empty list of
    // requests would prove little.
    waitForWrites(state, &*backend.clock);
    EXPECT_TRUE(backend.takeRequests("POST", nodesPath).isEmpty()) << "200 ms after the last edit nothing is sent";

    // Now at 999 ms, 599 ms after the last edit: the last moment at which nothing may have been
    // sent.
    backend.clock->advance(399ms);
    waitForWrites(state, &*backend.clock);
    EXPECT_TRUE(backend.takeRequests("POST", nodesPath).isEmpty());
    EXPECT_TRUE(state.hasPendingNodeWrite(u"t1"_s));

    // At 1000 ms the pause is over. One request carries the last title, and the two titles before
    // it are never sent.
    backend.clock->advance(1ms);
    waitForWrites(state, &*backend.clock);
    EXPECT_EQ(backend.takeRequests("POST", nodesPath).size(), 1);
    EXPECT_FALSE(state.hasPendingNodeWrite(u"t1"_s));
    EXPECT_EQ(backendTitle(u"t1"_s), u"Dra"_s);

    backend.clock->advance(5s);
    waitForWrites(state, &*backend.clock);
    EXPECT_TRUE(backend.takeRequests("POST", nodesPath).isEmpty()) << "one write per pause, not one per edit";
}

// The chain is root, child, leaf, with one node beside it. Editing the leaf must empty the
// estimates along the chain and nowhere else.
TEST_F(NodeWritesTest, AnUpdateClearsTheBackendFiguresOfTheNodeAndItsAncestors)
{
    Node root = testing::openTask(u"root"_s, backend.clock->now());
    root.nextStepEstimate = 30;
    root.totalEstimate = 90;
    Node child = testing::childTask(u"child"_s, u"root"_s, backend.clock->now());
    child.totalEstimate = 45;
    Node leaf = testing::childTask(u"leaf"_s, u"child"_s, backend.clock->now());
    leaf.dbScore = 12;
    leaf.dbLane = u"s"_s;
    Node unrelated = testing::openTask(u"other"_s, backend.clock->now());
    unrelated.totalEstimate = 10;
    // Set directly, so the figures are there without a trip to the backend.
    state._nodes({root, child, leaf, unrelated});

    // This copy still carries score 12 and lane s, so the test also shows that the caller's
    // figures are not taken over.
    leaf.title = u"Renamed"_s;
    state.updateNode(leaf);
    const Node &stored = *state.findNodeById(u"leaf"_s);
    EXPECT_EQ(stored.dbScore, std::nullopt);
    EXPECT_EQ(stored.dbLane, std::nullopt);
    // Exactly equal, because the clock has not moved since the update.
    EXPECT_EQ(stored.updatedAt, backend.clock->now());
    EXPECT_EQ(stored.workspaceId, backend.workspace);
    EXPECT_EQ(state.findNodeById(u"child"_s)->totalEstimate, std::nullopt);
    EXPECT_EQ(state.findNodeById(u"root"_s)->nextStepEstimate, std::nullopt);
    EXPECT_EQ(state.findNodeById(u"root"_s)->totalEstimate, std::nullopt);
    EXPECT_EQ(state.findNodeById(u"other"_s)->totalEstimate, 10) << "nodes off the path keep their figures";
}

TEST_F(NodeWritesTest, UpdatingAMissingNodeChangesNothing)
{
    state._nodes({testing::openTask(u"a"_s, backend.clock->now())});
    // Lets a notification still due from _nodes go out before the spy starts to count.
    QCoreApplication::processEvents();
    QSignalSpy changes(&state, &AppState::changed);
    state.updateNode(testing::openTask(u"ghost"_s, backend.clock->now()));
    // A notification may come through the event loop; without this turn of the loop a wrong one
    // would go unnoticed.
    QCoreApplication::processEvents();
    EXPECT_EQ(changes.count(), 0);
    EXPECT_FALSE(state.hasPendingNodeWrite(u"ghost"_s));
    EXPECT_EQ(testing::idsOf(state.nodes()), QStringList {u"a"_s});
}

TEST_F(NodeWritesTest, AReloadDuringAWriteKeepsTheLocalNode)
{
    backend.seed(u"nodes"_s,
        {taskRow(u"edited"_s, backend.workspace, u"Old"_s), taskRow(u"other"_s, backend.workspace, u"Other"_s)});
    load();
    // Meanwhile another device renames both.
    for (const auto &[id, title] : {std::pair {u"edited"_s, u"Elsewhere"_s}, {u"other"_s, u"Other, renamed elsewhere"_s}})
        backend.server().patch(u"/rest/v1/nodes?id=eq."_s + id, QJsonObject {{u"title"_s, title}}, backend.user.accessToken);

    // Starts from the title loaded before the other device's rename, so three versions of this
    // node are about: Old, Elsewhere and Typed here.
    state.updateNode(edited(u"edited"_s, u"Typed here"_s));
    backend.clock->advance(600ms);
    // The pause is over and the timer's entry gone, so the waiting edits no longer protect the
    // node. The reload has to respect the write in flight.
    ASSERT_TRUE(state.nodeStore().inFlightCount(u"edited"_s) > 0) << "the write is on its way";
    backend.run(state._reloadNodesFromServer());
    EXPECT_EQ(state.findNodeById(u"edited"_s)->title, u"Typed here"_s);
    // Only the node being written is spared; its neighbour takes the server's newer title.
    EXPECT_EQ(state.findNodeById(u"other"_s)->title, u"Other, renamed elsewhere"_s);

    waitForWrites(state, &*backend.clock);
    EXPECT_EQ(backendTitle(u"edited"_s), u"Typed here"_s);
}

// The completion's quiet reload comes back before the rename's 600 ms are up; the test clock
// stands still meanwhile, so the rename is still waiting when the reload lands.
TEST_F(NodeWritesTest, AnEditWaitingForItsWriteSurvivesTheReloadOfACompletion)
{
    backend.seed(u"nodes"_s,
        {taskRow(u"renamed"_s, backend.workspace, u"Old name"_s), taskRow(u"done"_s, backend.workspace, u"Finish"_s)});
    load();
    state.updateNode(edited(u"renamed"_s, u"New name"_s));
    // runTask leaves the test clock alone. backend.run can move it, and the 600 ms of the rename
    // might then pass before the reload lands.
    const std::optional<QJsonObject> completed = testing::runTask(state.completeNode(u"done"_s));
    ASSERT_TRUE(completed.has_value());
    ASSERT_TRUE(state.hasPendingNodeWrite(u"renamed"_s));
    EXPECT_EQ(state.findNodeById(u"renamed"_s)->title, u"New name"_s);
    EXPECT_EQ(backend.rows(u"nodes?select=status&id=eq.done"_s).first().toObject().value(u"status"_s), u"done"_s);

    // A reload on resume keeps it as well.
    testing::runTask(state._reloadNodesQuietly(u"refreshing nodes on resume"_s));
    EXPECT_EQ(state.findNodeById(u"renamed"_s)->title, u"New name"_s);

    // Signing out flushes the rename that has been waiting all along, which shows that neither
    // reload cancelled it.
    backend.run(state.signOut());
    EXPECT_EQ(backendTitle(u"renamed"_s), u"New name"_s);
}

TEST_F(NodeWritesTest, SigningOutSendsTheWaitingEditsFirst)
{
    backend.seed(u"nodes"_s, {taskRow(u"t1"_s, backend.workspace, u"Before"_s)});
    load();
    state.updateNode(edited(u"t1"_s, u"Edited just before leaving"_s));
    // The pause has just begun, so it is the sign-out that has to send the edit, while the session
    // can still write.
    backend.run(state.signOut());
    EXPECT_FALSE(state.hasPendingNodeWrite(u"t1"_s));
    EXPECT_EQ(state._currentUserIdOrEmpty(), QString());
    // Exactly one: the flush cancels the timer, which would otherwise send the same edit again.
    EXPECT_EQ(backend.takeRequests("POST", nodesPath).size(), 1);
    EXPECT_EQ(backendTitle(u"t1"_s), u"Edited just before leaving"_s);
}

// The close does not wait for the network: the waiting edit is on the device when it returns,
// and the next start sends it.
TEST_F(NodeWritesTest, ClosingTheAppKeepsTheWaitingEditOnTheDeviceAndTheNextStartSendsIt)
{
    backend.seed(u"nodes"_s, {taskRow(u"t1"_s, backend.workspace, u"Before"_s)});
    load();
    state.updateNode(edited(u"t1"_s, u"Typed 100 ms before closing"_s));
    // 500 ms of the pause are left, so the timer cannot have sent the edit by itself.
    backend.clock->advance(100ms);
    state.dispose();
    // The timers are gone after the close; the edit now lives in the queue alone.
    EXPECT_FALSE(state.hasPendingNodeWrite(u"t1"_s));
    QCoreApplication::processEvents();
    EXPECT_TRUE(backend.takeRequests("POST", nodesPath).isEmpty()) << "the close sent nothing and waited for nothing";
    EXPECT_EQ(backend.sync->pendingCount(), 1);
    const QList<PersistedWrite> stored = PendingWritesStore::loadAll();
    ASSERT_EQ(stored.size(), 1) << "one copy of the edit, not the kept one beside the queued one";
    EXPECT_EQ(stored[0].payload.value(u"title"_s).toString(), u"Typed 100 ms before closing"_s);
    // The first coordinator ends before the second starts, so the edit can be replayed from one
    // queue only.
    backend.sync->dispose();

    SyncCoordinator next(&backend.client);
    // The queue belongs to a user, and the stored edit is counted for the one who made it.
    next.setUserId(backend.user.id);
    next.start();
    ASSERT_EQ(next.pendingCount(), 1);
    // The replay runs on the test clock, so the interval is skipped and not waited for.
    backend.clock->advance(SyncCoordinator::replayInterval);
    EXPECT_TRUE(backend.waitUntil([&] { return next.pendingCount() == 0; }));
    EXPECT_EQ(backendTitle(u"t1"_s), u"Typed 100 ms before closing"_s);
}

// The child's half of the kill test below: the test program runs it in a process of its own,
// on the real clock, as the app runs. It stars the task and then only waits for its end.
TEST(NodeWriteKilled, ChildStarsATaskAndWaitsToBeKilled)
{
    const QByteArray given = qgetenv("KIRT_KILLED_CHILD");
    // In an ordinary run of the test program the variable is not set and the test is skipped.
    if (given.isEmpty())
        GTEST_SKIP() << "runs only as the child of the kill test";
    const QJsonObject config = QJsonDocument::fromJson(given).object();
    DeviceStore prefs(config.value(u"prefs"_s).toString());
    // Set before the coordinator is made, so that the held edit lands in the file the parent opens
    // after the kill.
    setSharedPrefs(&prefs);
    BackendClient client(
        BackendClient::Options {{QUrl(config.value(u"url"_s).toString()), config.value(u"anon"_s).toString()}});
    testing::runTask(client.signInWithPassword(config.value(u"email"_s).toString(), config.value(u"password"_s).toString()));
    SyncCoordinator sync(&client);
    sync.setUserId(client.userId());
    AppMessenger messenger;
    AppState state({.client = &client, .sync = &sync, .messenger = &messenger});
    state._setActiveWorkspaceId(config.value(u"workspace"_s).toString());
    testing::runTask(state._reloadNodesFromServer());
    const Node *task = state.findNodeById(config.value(u"node"_s).toString());
    ASSERT_NE(task, nullptr);
    // A copy, because the pointer leads into the list that updateNode changes.
    Node starred = *task;
    starred.stars = 1;
    state.updateNode(starred);
    // Printed after updateNode has returned, so the parent knows that the edit was made and its
    // pause has begun.
    std::fputs("starred\n", stdout);
    // Standard output to a pipe is buffered in blocks; without the flush the parent would wait in
    // vain while the child sits in its loop.
    std::fflush(stdout);
    QEventLoop waiting;
    // A limit for the case that the kill never comes: after 60 s the child ends by itself and
    // fails.
    QTimer::singleShot(60000, &waiting, &QEventLoop::quit);
    waiting.exec();
    ADD_FAILURE() << "the child was not killed";
}

// A star, then the process is killed within the write's 600 ms pause: the next start sends it.
TEST_F(NodeWritesTest, AStarKilledWithinItsWritePauseReachesTheBackendAtTheNextStart)
{
    backend.seed(u"nodes"_s, {taskRow(u"t1"_s, backend.workspace, u"Star me"_s)});
    // The child gets a device store of its own, apart from the one the fixture uses.
    QTemporaryDir childHome;
    const QString childPrefs = childHome.filePath(u"device_store.json"_s);
    const QJsonObject config {{u"prefs"_s, childPrefs}, {u"url"_s, backend.server().baseUrl()},
        {u"anon"_s, backend.server().anonKey()}, {u"email"_s, backend.user.email},
        {u"password"_s, backend.user.password}, {u"workspace"_s, backend.workspace}, {u"node"_s, u"t1"_s}};
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child shares no memory with this process, so it is told in its environment where the
    // backend is, whom to sign in and which node to star.
    env.insert(u"KIRT_KILLED_CHILD"_s, QString::fromUtf8(QJsonDocument(config).toJson(QJsonDocument::Compact)));
    // A share of a sharded run must not make the child skip the one test it is started for.
    env.remove(u"GTEST_TOTAL_SHARDS"_s);
    env.remove(u"GTEST_SHARD_INDEX"_s);
    child.setProcessEnvironment(env);
    // The child's errors appear in this program's output, while its standard output stays readable
    // for the loop below.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    testing::endWithTestProgram(child);
    child.start(QCoreApplication::applicationFilePath(),
        {u"--gtest_filter=NodeWriteKilled.ChildStarsATaskAndWaitsToBeKilled"_s});
    ASSERT_TRUE(child.waitForStarted(30000));
    QByteArray said;
    QElapsedTimer waited;
    waited.start();
    // Ends on the word, after 60 s, or as soon as the child is no longer running, so a child that
    // fails early does not cost the full minute.
    while (!said.contains("starred") && waited.elapsed() < 60000 && child.state() == QProcess::Running) {
        child.waitForReadyRead(100);
        said += child.readAllStandardOutput();
    }
    ASSERT_TRUE(said.contains("starred")) << said.toStdString();
    // The child runs on the real clock: the kill comes 100 ms into its 600 ms pause.
    std::this_thread::sleep_for(100ms);
    ::kill(pid_t(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(30000));
    // A process ended by a signal is reported as a crash. A normal exit would mean that the child
    // finished by itself and the test proved nothing.
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(backend.rows(u"nodes?select=stars&id=eq.t1"_s).first().toObject().value(u"stars"_s).toInteger(), 0)
        << "the pause had not ended: nothing was sent";

    // The next start, with the backend up, finds the star on the device and sends it.
    DeviceStore childStore(childPrefs);
    // The inner block ends the coordinator before the shared store is switched back, so it works
    // on the child's store for its whole life.
    setSharedPrefs(&childStore);
    {
        SyncCoordinator next(&backend.client);
        next.setUserId(backend.user.id);
        next.start();
        // EXPECT and not ASSERT: an ASSERT would leave the test here and skip the switch back to
        // the fixture's store below.
        EXPECT_EQ(next.pendingCount(), 1);
        backend.clock->advance(SyncCoordinator::replayInterval);
        EXPECT_TRUE(backend.waitUntil([&] { return next.pendingCount() == 0; }));
    }
    // childStore is gone when the test returns, and the shared pointer must not outlive it.
    setSharedPrefs(&backend.prefs);
    EXPECT_EQ(backend.rows(u"nodes?select=stars&id=eq.t1"_s).first().toObject().value(u"stars"_s).toInteger(), 1);
}

// Offline, an edit is queued, not failed: one notice, and no danger message.
TEST_F(NodeWritesTest, AnOfflineRenameShowsOneNoticeAndNoDangerMessage)
{
    state._initOfflineSync(); // as a session's start does: the drained queue is announced
    backend.seed(u"nodes"_s, {taskRow(u"t1"_s, backend.workspace, u"Before"_s)});
    load();
    // From here on the backend is down, so the writes fail and end up in the queue.
    backend.server().stop();
    state.updateNode(edited(u"t1"_s, u"Renamed offline"_s));
    backend.clock->advance(AppState::nodeWriteDelay);
    waitForWrites(state, &*backend.clock);
    // Built on the list, which still shows the offline title: a queued write does not roll the
    // change back.
    Node starred = *state.findNodeById(u"t1"_s);
    starred.stars = 2;
    state.updateNode(starred);
    backend.clock->advance(AppState::nodeWriteDelay);
    waitForWrites(state, &*backend.clock);
    QCoreApplication::processEvents();
    // Two edits but one entry, because both are queued under the same node id and the later row
    // takes the place of the earlier.
    EXPECT_EQ(backend.sync->pendingCount(), 1);
    EXPECT_FALSE(state.writeRecoveryPending()) << "no reload that could only fail as the write did";
    // The second failed write found the notice already shown and just added a line to the log.
    ASSERT_EQ(snackBars.size(), 1);
    EXPECT_EQ(snackBars.at(0).at(0).toString(), AppTranslations::t(u"app_state_change_queued_offline"_s, state.isGerman()));
    EXPECT_NE(snackBars.at(0).at(1).value<QColor>(), state.dangerColor());
    EXPECT_EQ(state.lastError(), std::nullopt);

    // Back online, the replay sends it and says so in the singular.
    ASSERT_TRUE(backend.server().start());
    backend.clock->advance(SyncCoordinator::replayInterval);
    EXPECT_TRUE(backend.waitUntil([&] { return backend.sync->pendingCount() == 0; }));
    // The title was part of the second edit too, since each write carries the whole node.
    EXPECT_EQ(backendTitle(u"t1"_s), u"Renamed offline"_s);
    ASSERT_EQ(snackBars.size(), 2);
    EXPECT_EQ(snackBars.at(1).at(0).toString(), state.isGerman() ? u"1 Änderung synchronisiert"_s : u"1 change synced"_s);
}

TEST_F(NodeWritesTest, AnEditClosedWhileTheBackendIsDownReachesItAfterTheNextStart)
{
    backend.seed(u"nodes"_s, {taskRow(u"t1"_s, backend.workspace, u"Before"_s)});
    load();
    backend.server().stop();
    // Closed right after the edit, inside its pause: no write was tried, and the edit goes
    // straight from the timer to the queue.
    state.updateNode(edited(u"t1"_s, u"Typed offline before closing"_s));
    state.dispose();
    EXPECT_EQ(backend.sync->pendingCount(), 1);
    // The closed app's coordinator ends with it; the next start reads what it stored.
    backend.sync->dispose();

    ASSERT_TRUE(backend.server().start());
    SyncCoordinator next(&backend.client);
    next.start();
    ASSERT_EQ(next.pendingCount(), 1);
    // Read from the stored copy before any replay, so the edit is known to have survived the
    // restart itself.
    EXPECT_EQ(next.pendingNodeUpserts().first().value(u"title"_s).toString(), u"Typed offline before closing"_s);
    backend.clock->advance(SyncCoordinator::replayInterval);
    EXPECT_TRUE(backend.waitUntil([&] { return next.pendingCount() == 0; }));
    EXPECT_EQ(backendTitle(u"t1"_s), u"Typed offline before closing"_s);
}

TEST_F(NodeWritesTest, AnEditIsNeverSentUnderAnotherUsersSession)
{
    backend.sync->start(); // the queue follows the session's user
    backend.seed(u"nodes"_s, {taskRow(u"t1"_s, backend.workspace, u"Mine"_s)});
    load();
    state.updateNode(edited(u"t1"_s, u"Edited"_s));

    // The session changes under the waiting write, without the state's own sign-out. The test
    // clock stands still meanwhile, so the 600 ms are not up before the change is complete.
    testing::runTask(backend.client.signOut());
    // A real second account, so a write under the wrong session would truly be sent and be
    // recorded.
    const testing::BackendUser other = backend.server().createUser();
    testing::runTask(backend.client.signInWithPassword(other.email, other.password));
    backend.requests.clear();

    // The timer fires in the other user's session. It compares the user noted with the edit with
    // the current one and queues the row instead of sending it.
    backend.clock->advance(600ms);
    waitForWrites(state, &*backend.clock);
    EXPECT_TRUE(backend.takeRequests("POST", nodesPath).isEmpty());
    // The pause is over even though nothing was sent: the edit has moved from the timers to its
    // own user's queue.
    EXPECT_FALSE(state.hasPendingNodeWrite(u"t1"_s));
    EXPECT_EQ(backendTitle(u"t1"_s), u"Mine"_s);
    EXPECT_EQ(backend.sync->pendingCount(), 0) << "the other user's queue does not count it";

    // The edit waited for its user, who finds it written on signing in again.
    testing::runTask(backend.client.signOut());
    testing::runTask(backend.client.signInWithPassword(backend.user.email, backend.user.password));
    // Counted again now that the queue shows the entries of the user who made the edit.
    EXPECT_EQ(backend.sync->pendingCount(), 1);
    backend.clock->advance(SyncCoordinator::replayInterval);
    EXPECT_TRUE(backend.waitUntil([&] { return backend.sync->pendingCount() == 0; }));
    EXPECT_EQ(backendTitle(u"t1"_s), u"Edited"_s);
}

// A write whose first try failed is never tried again under another user's session.
TEST_F(NodeWritesTest, ASecondTryWaitsForTheUserWhoseSessionMadeTheWrite)
{
    backend.sync->start(); // the queue follows the session's user
    backend.seed(u"nodes"_s, {taskRow(u"t1"_s, backend.workspace, u"Mine"_s)});
    load();
    // Handed to the store directly, so no pause and no timer of the state is involved, just the
    // store's own second try.
    QJsonObject row = edited(u"t1"_s, u"Edited twice"_s).toJson();
    row.insert(u"workspace_id"_s, backend.workspace);
    // The server refuses requests that contain this title, so the first try fails while sign-in
    // and the others go through.
    backend.server().failRequestsContaining({u"Edited twice"_s});
    // The task starts at once and is kept, to be finished later under the other session.
    QCoro::Task<void> writing = state.nodeStore().upsertNode(row);
    // The first try fails; the second waits for its pause on the test clock.
    ASSERT_TRUE(backend.waitUntil([&] { return !backend.takeRequests("POST", nodesPath).isEmpty(); }));
    QElapsedTimer waited;
    waited.start();
    // The second try has set its timer when the next one on the test clock is due within the retry
    // delay. The session may change only after that, or the test would miss the moment it is
    // about.
    const auto pausing = [&] {
        const auto due = backend.clock->timeToNextTimer();
        return due && *due <= SyncCoordinator::retryDelay;
    };
    // The limit is in real time, because the test clock stands still while the failed answer comes
    // in.
    while (!pausing() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    ASSERT_TRUE(pausing());
    // The server accepts the title again, so a second try under the wrong session would succeed
    // and show up below.
    backend.server().failRequestsContaining({});

    testing::runTask(backend.client.signOut());
    const testing::BackendUser other = backend.server().createUser();
    testing::runTask(backend.client.signInWithPassword(other.email, other.password));
    backend.requests.clear();
    // Lets the retry pause pass and the task end. It has to end without a request, leaving the
    // write in the queue.
    backend.run(std::move(writing));
    EXPECT_TRUE(backend.takeRequests("POST", nodesPath).isEmpty()) << "nothing is sent under the other session";
    EXPECT_EQ(backendTitle(u"t1"_s), u"Mine"_s);

    testing::runTask(backend.client.signOut());
    testing::runTask(backend.client.signInWithPassword(backend.user.email, backend.user.password));
    // The write is back in the count with the user whose session made it.
    EXPECT_EQ(backend.sync->pendingCount(), 1);
    backend.clock->advance(SyncCoordinator::replayInterval);
    EXPECT_TRUE(backend.waitUntil([&] { return backend.sync->pendingCount() == 0; }));
    EXPECT_EQ(backendTitle(u"t1"_s), u"Edited twice"_s);
}

TEST_F(NodeWritesTest, AWorkSessionIsOneUndoStepItsCommentShowsAtOnceAndPostponingHints)
{
    backend.seed(u"nodes"_s, {taskRow(u"t1"_s, backend.workspace, u"Essay"_s)});
    load();
    // Loading the nodes is no undo step, so the one found below comes from the work session.
    ASSERT_FALSE(state.canUndo());
    const std::optional<QString> note = u"Wrote the intro"_s;
    ASSERT_TRUE(backend.run(state.logWorkSession(*state.findNodeById(u"t1"_s), 25, std::nullopt, note, std::nullopt)));
    EXPECT_TRUE(state.canUndo());
    EXPECT_EQ(state.findNodeById(u"t1"_s)->workedMin, 25);
    ASSERT_EQ(state.comments().size(), 1) << "the comment shows without a reload";
    EXPECT_EQ(state.comments().first().nodeId, u"t1"_s);
    EXPECT_TRUE(state.comments().first().content.contains(u"Wrote the intro"_s));
    const QJsonArray stored = backend.rows(u"node_comments?select=id,node_id"_s);
    ASSERT_EQ(stored.size(), 1);
    // The comment in memory and the stored row have the same id, so they are one comment and not
    // two.
    EXPECT_EQ(stored.first().toObject().value(u"id"_s).toString(), state.comments().first().id);

    // Postponing by one raises the count from 0 to 1 and brings up the hint.
    backend.run(state.postponeNode(*state.findNodeById(u"t1"_s), 1));
    EXPECT_EQ(state.activeHintKey(), u"hint_postpone"_s);
    EXPECT_EQ(state.findNodeById(u"t1"_s)->deferCount, 1);
}

TEST_F(NodeWritesTest, AddingANodeStoresItsOrderScoreLaneAndWorkspace)
{
    const QDateTime now = backend.clock->now();
    Node parent = testing::openTask(u"p"_s, now);
    parent.totalEstimate = 120;
    // Builds a child of p with the order and group under test, so that nothing else differs
    // between the siblings.
    auto sibling = [&](const QString &id, double order, const std::optional<QString> &group) {
        Node node = testing::childTask(id, u"p"_s, now);
        node.sortOrder = order;
        node.groupId = group;
        return node;
    };
    // In group g the orders are 1, 2.5 and 2. The higher 9 and 7 lie in another group and in none,
    // and would show if the group were ignored.
    state._nodes({parent, sibling(u"s1"_s, 1, u"g"_s), sibling(u"s2"_s, 2.5, u"g"_s), sibling(u"s3"_s, 2, u"g"_s),
        sibling(u"other-group"_s, 9, u"h"_s), sibling(u"no-group"_s, 7, std::nullopt)});

    // Order 0 asks for a place behind the group: its highest, 2.5, plus 1 gives 3.5.
    Node added = sibling(u"new"_s, 0, u"g"_s);
    added.estimateMin = 45;
    auto adding = state.addNode(added, {.spotlight = true});
    // Checked before the task is run: the call itself sets the spotlight, and running the task can
    // move the clock far enough to end it.
    EXPECT_EQ(state.spotlightNodeId(), u"new"_s);
    backend.run(std::move(adding));

    ASSERT_EQ(state.nodes().first().id, u"new"_s) << "a new node comes first";
    const Node &stored = state.nodes().first();
    EXPECT_EQ(stored.sortOrder, 3.5);
    // The expected values come from the node as passed in; it has no deadline that could have
    // moved its date first.
    EXPECT_EQ(stored.dbScore, computeAttentionScore(added));
    EXPECT_EQ(stored.dbLane, computeLane(added));
    EXPECT_EQ(stored.dbLane, u"s"_s);
    EXPECT_EQ(stored.workspaceId, backend.workspace);
    // The parent's 120 did not include the new child, so the figure is emptied.
    EXPECT_EQ(state.findNodeById(u"p"_s)->totalEstimate, std::nullopt);
    ASSERT_TRUE(state._selectedNode().has_value());
    EXPECT_EQ(state._selectedNode()->id, u"new"_s);

    const QJsonArray rows = backend.rows(u"nodes?select=id,sort_order,workspace_id&id=eq.new"_s);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().toObject().value(u"sort_order"_s).toDouble(), 3.5);

    // How far run() moved the clock depends on how long the writes took; the spotlight's own
    // duration is what the test is about.
    backend.clock->advance(AppState::spotlightDuration);
    EXPECT_EQ(state.spotlightNodeId(), std::nullopt) << "the spotlight ends by itself after 4 s";

    // p has children, but none in this group, so there is no highest order to add to.
    backend.run(state.addNode(sibling(u"lone"_s, 0, u"empty-group"_s)));
    EXPECT_EQ(state.findNodeById(u"lone"_s)->sortOrder, 0) << "without siblings the order stays";
}

TEST_F(NodeWritesTest, AWorkOnDateAfterTheDeadlineIsPulledOntoItWithANotice)
{
    const QDateTime now = backend.clock->now();
    Node node = testing::openTask(u"late"_s, now);
    node.deadline = testing::dayAt(now, 3);
    // Work is planned for day 5 at 14:30, two days after the deadline. It is pulled to day 3 and
    // keeps its time of day.
    node.dueDate = testing::dayAt(now, 5, 14, 30);
    backend.run(state.addNode(node));
    // A reference into the list, good until the list is next replaced; it is copied before that
    // happens below.
    const Node &added = *state.findNodeById(u"late"_s);
    EXPECT_EQ(added.dueDate, testing::dayAt(now, 3, 14, 30));
    ASSERT_EQ(snackBars.count(), 1);
    // Taking the entry out empties the spy, so the next counts start from zero.
    EXPECT_EQ(snackBars.takeFirst().at(0).toString(),
        AppTranslations::t(u"work_on_pulled_to_deadline"_s, state.isGerman(),
            {{u"date"_s, formatDayMonthYear(*added.dueDate)}}));

    // A title change never moves the date, even where it lies wrong from elsewhere.
    Node wrong = added;
    wrong.dueDate = testing::dayAt(now, 6, 8);
    // Set directly, because addNode would pull the date and the list could not hold a wrong one.
    state._nodes({wrong});
    wrong.title = u"Renamed"_s;
    state.updateNode(wrong);
    EXPECT_EQ(state.findNodeById(u"late"_s)->dueDate, testing::dayAt(now, 6, 8));
    EXPECT_EQ(snackBars.count(), 0);

    Node moved = *state.findNodeById(u"late"_s);
    moved.deadline = testing::dayAt(now, 4);
    // This edit changes the deadline, so the date is checked again: day 6 at 8:00 lies after day 4
    // and becomes day 4 at 8:00.
    state.updateNode(moved);
    EXPECT_EQ(state.findNodeById(u"late"_s)->dueDate, testing::dayAt(now, 4, 8));
    EXPECT_EQ(snackBars.count(), 1);
}

TEST_F(NodeWritesTest, WithoutAWorkspaceANewNodeStaysLocal)
{
    // addNode then stops after the local part, before any row is built.
    state._setActiveWorkspaceId(std::nullopt);
    backend.requests.clear();
    backend.run(state.addNode(testing::openTask(u"local"_s, backend.clock->now())));
    EXPECT_NE(state.findNodeById(u"local"_s), nullptr);
    EXPECT_EQ(state.lastError(), u"app_state_no_workspace_not_saved"_s);
    EXPECT_TRUE(backend.takeRequests("POST", nodesPath).isEmpty());
}

TEST_F(NodeWritesTest, UndoAndRedoRestoreTheBoardAndWriteTheDifference)
{
    backend.seed(u"nodes"_s, {taskRow(u"kept"_s, backend.workspace, u"Kept"_s)});
    load();
    EXPECT_FALSE(state.canUndo());

    Node added = testing::openTask(u"added"_s, backend.clock->now());
    // Adding selects the node too, which the check of the selection after the undo relies on.
    backend.run(state.addNode(added));
    ASSERT_EQ(state._selectedNode()->id, u"added"_s);
    EXPECT_TRUE(state.canUndo());
    backend.run(state.undo());
    EXPECT_EQ(state.findNodeById(u"added"_s), nullptr);
    EXPECT_EQ(state._selectedNode(), std::nullopt) << "the selection goes with the node";
    // The undo is more than a change of the list: the row that the add had written is deleted
    // again.
    EXPECT_TRUE(backend.rows(u"nodes?select=id&id=eq.added"_s).isEmpty());
    EXPECT_TRUE(state.canRedo());
    backend.run(state.redo());
    ASSERT_NE(state.findNodeById(u"added"_s), nullptr);
    EXPECT_EQ(backend.rows(u"nodes?select=id&id=eq.added"_s).size(), 1);

    // Typing: three edits less than 600 ms apart are one step; the write still waiting is sent
    // first, so the backend holds what was shown, and then the restored version.
    for (const QString &title : {u"K"_s, u"Ke"_s, u"Kep"_s}) {
        state.updateNode(edited(u"kept"_s, title));
        // Each edit comes 100 ms after the one before, within the 600 ms, so a write is still
        // waiting when the loop ends.
        backend.clock->advance(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(state.hasPendingNodeWrite(u"kept"_s));
    backend.requests.clear();
    backend.run(state.undo());
    EXPECT_EQ(state.findNodeById(u"kept"_s)->title, u"Kept"_s);
    EXPECT_FALSE(state.hasPendingNodeWrite(u"kept"_s));
    // A timer left over from the typing would fire in this span and put Kep over the restored
    // title.
    backend.clock->advance(AppState::nodeWriteDelay);
    waitForWrites(state, &*backend.clock);
    EXPECT_EQ(backendTitle(u"kept"_s), u"Kept"_s);
    QStringList typed;
    // The bodies are read in the order they were sent; the final row alone would not show whether
    // the waiting edit had gone first.
    for (const HttpRequest &request : backend.takeRequests("POST", nodesPath))
        typed.append(QJsonDocument::fromJson(request.body.value_or(QByteArray())).object().value(u"title"_s).toString());
    EXPECT_EQ(typed, (QStringList {u"Kep"_s, u"Kept"_s})) << "the waiting edit, then the restored version";

    // Two steps at once: the second difference is written after the first.
    auto first = state.undo();
    auto second = state.undo();
    EXPECT_EQ(state.findNodeById(u"added"_s), nullptr) << "both restores show at once";
    // Awaited in reverse, so the order of waiting cannot be what puts the writes in order.
    backend.run(std::move(second));
    backend.run(std::move(first));
    EXPECT_TRUE(backend.rows(u"nodes?select=id&id=eq.added"_s).isEmpty());
    EXPECT_EQ(backendTitle(u"kept"_s), u"Kept"_s);
    EXPECT_FALSE(state.canUndo());

    // A deleted task with a subtask comes back, the parent written before its child.
    Node child = testing::openTask(u"sub"_s, backend.clock->now());
    child.parentId = u"kept"_s;
    backend.run(state.addNode(child));
    // Deleting the parent takes the subtask along, so a single undo has two rows to bring back.
    backend.run(state.deleteNode(u"kept"_s));
    ASSERT_EQ(state.findNodeById(u"sub"_s), nullptr);
    backend.requests.clear();
    backend.run(state.undo());
    ASSERT_NE(state.findNodeById(u"sub"_s), nullptr);
    QStringList written;
    for (const HttpRequest &request : backend.takeRequests("POST", nodesPath))
        written.append(QJsonDocument::fromJson(request.body.value_or(QByteArray())).object().value(u"id"_s).toString());
    EXPECT_EQ(written, (QStringList {u"kept"_s, u"sub"_s}));
    EXPECT_EQ(backend.rows(u"nodes?select=id&id=in.(kept,sub)"_s).size(), 2);
}

TEST_F(NodeWritesTest, ShorterListsTurnDoneTasksIntoPlaceholders)
{
    const QDateTime now = backend.clock->now();
    Node done = testing::doneTask(u"done"_s, now);
    // With a goal the placeholder belongs in both lists, the velocity history and the goals'
    // tombstones.
    done.goalId = u"goal"_s;
    const Node open = testing::openTask(u"open"_s, now);
    state._nodes({done, open});
    // The done task leaves and another comes in, so the length stays at two and the lists are not
    // compared.
    state._nodes({open, testing::openTask(u"new"_s, now)});
    EXPECT_TRUE(state.velocityHistory().isEmpty()) << "a list of equal length adds none";

    // From two nodes to one: the one that leaves is open, and an open task makes no placeholder.
    state._nodes({open});
    state._nodes({done, open});
    // Now the done task is the one that leaves, and it is the only entry expected in either list.
    state._nodes({open});
    EXPECT_EQ(testing::idsOf(state.velocityHistory()), QStringList {u"done"_s});
    EXPECT_EQ(testing::idsOf(state.goalTombstones()), QStringList {u"done"_s});
}

TEST_F(NodeWritesTest, OfflineEditsSurviveARestartAndArriveWhenTheBackendIsBack)
{
    backend.seed(u"nodes"_s,
        {taskRow(u"kept"_s, backend.workspace, u"Kept"_s), taskRow(u"gone"_s, backend.workspace, u"Gone"_s)});
    load();

    // The backend goes away: the edit and a delete end up in the replay queue.
    QSignalSpy offlineChanges(&state, &AppState::syncIsOfflineChanged);
    QSignalSpy pendingChanges(&state, &AppState::syncPendingCountChanged);
    backend.server().stop();
    state.updateNode(edited(u"kept"_s, u"Edited offline"_s));
    backend.clock->advance(600ms);
    waitForWrites(state, &*backend.clock);
    // The delete goes to the store directly. It throws although it has been queued, so its caller
    // learns that the backend does not have it yet.
    EXPECT_THROW(backend.run(state.nodeStore().deleteNode(u"gone"_s)), std::exception);
    waitForWrites(state, &*backend.clock);
    EXPECT_EQ(state.lastError(), std::nullopt) << "queued is not failed";
    EXPECT_EQ(state.findNodeById(u"kept"_s)->title, u"Edited offline"_s) << "a queued write keeps the local change";
    // One entry for the edit and one for the delete, which belong to different nodes.
    EXPECT_EQ(backend.sync->pendingCount(), 2);
    EXPECT_TRUE(state.syncIsOffline()) << "the badge reads the queue through the state";
    EXPECT_EQ(state.syncPendingCount(), 2);
    EXPECT_FALSE(offlineChanges.isEmpty());
    EXPECT_FALSE(pendingChanges.isEmpty());
    // Ends the first run; what it stored on the device is all that the second one gets.
    backend.sync->dispose();
    QCoreApplication::processEvents();

    // The next start restores the queue and lays it over what the backend still holds.
    ASSERT_TRUE(backend.server().start());
    SyncCoordinator restored(&backend.client);
    restored.setUserId(backend.user.id);
    restored.start();
    AppState next({.client = &backend.client, .sync = &restored, .messenger = &messenger});
    next._setActiveWorkspaceId(backend.workspace);
    // runTask leaves the clock alone, so no replay has run yet: the backend still has the old
    // title while the new state already shows the queued one.
    testing::runTask(next._reloadNodesFromServer());
    EXPECT_EQ(backendTitle(u"kept"_s), u"Kept"_s);
    ASSERT_NE(next.findNodeById(u"kept"_s), nullptr);
    EXPECT_EQ(next.findNodeById(u"kept"_s)->title, u"Edited offline"_s);
    EXPECT_EQ(next.findNodeById(u"gone"_s), nullptr) << "a queued delete hides the node";

    // Set before the clock moves, so the pass cannot finish unseen.
    QSignalSpy passes(&restored, &SyncCoordinator::replayPassFinished);
    backend.clock->advance(SyncCoordinator::replayInterval);
    QElapsedTimer waited;
    waited.start();
    // The pass paces its requests on the test clock.
    while (passes.isEmpty() && waited.elapsed() < 10000) {
        const auto due = backend.clock->timeToNextTimer();
        // Timers due within a second are the pass's own pauses and are skipped. With anything
        // later, or nothing, the loop waits in real time for the network.
        if (due && *due <= 1s)
            backend.clock->advance(*due);
        else
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    ASSERT_FALSE(passes.isEmpty());
    EXPECT_EQ(backendTitle(u"kept"_s), u"Edited offline"_s);
    EXPECT_TRUE(backend.rows(u"nodes?select=id&id=eq.gone"_s).isEmpty());
    // The queue is empty, and the state built on it reports the same through its own count and
    // offline flag.
    EXPECT_EQ(restored.pendingCount(), 0);
    EXPECT_EQ(next.syncPendingCount(), 0);
    EXPECT_FALSE(next.syncIsOffline());
}

// The state can go while one of its writes is still on its way to the backend (the window
// closes, a test ends): the write must finish without touching what went with the state.
struct WriteOutlivingTheState {
    // Becomes the last part of the test's name, so it must be letters and digits alone.
    const char *name;
    // Has to return with the write already on its way, which the test checks before it destroys
    // the state.
    std::function<QCoro::Task<void>(AppState &, const QDateTime &)> start;
    // Points to a literal, which lives as long as the program, so the parameter owns nothing.
    const char16_t *id;
    // The backend's row once the write has reached it.
    std::function<bool(const QJsonObject &)> arrived;
};

class StateGoneMidWrite : public ::testing::TestWithParam<WriteOutlivingTheState> { };

TEST_P(StateGoneMidWrite, TheWriteEndsQuietly)
{
    testing::SignedInBackend backend;
    AppMessenger messenger;
    QObject host;
    messenger.mount(&host);
    // On the heap, so the test can destroy it in the middle; the backend and the messenger it
    // points to stay.
    auto state = std::make_unique<AppState>(
        AppState::Services {.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger});
    state->_setActiveWorkspaceId(backend.workspace);
    // A done task, so that the reopening case has something to change; the adding case leaves it
    // alone.
    Node done = testing::doneTask(u"t1"_s, backend.clock->now().addDays(-1));
    done.workspaceId = backend.workspace;
    backend.seed(u"nodes"_s, {done.toJson()});
    backend.run(state->_reloadNodesFromServer());

    QCoro::Task<void> write = GetParam().start(*state, backend.clock->now());
    // Without a write in flight the destruction below would test nothing.
    ASSERT_TRUE(state->nodeStore().hasInFlight());
    // The suspended coroutine outlives the state. When it resumes, its QPointer is null and it
    // must end without using a member.
    state.reset();

    // The task has to finish as well: one that waited for something of the destroyed state would
    // never become ready.
    EXPECT_TRUE(backend.waitUntil([&] { return write.isReady(); }));
    const QJsonArray rows = backend.rows(u"nodes?id=eq."_s + QString::fromUtf16(GetParam().id));
    // The row must be there, since the write had been handed over before the state went.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(GetParam().arrived(rows.first().toObject()));
}

INSTANTIATE_TEST_SUITE_P(AppState, StateGoneMidWrite,
    ::testing::Values(
        WriteOutlivingTheState {"Reopening",
            [](AppState &state, const QDateTime &) { return state.reopenNode(u"t1"_s); }, u"t1",
            [](const QJsonObject &row) { return row.value(u"status"_s) == u"open"_s; }},
        WriteOutlivingTheState {"Adding",
            [](AppState &state, const QDateTime &now) {
                // An id that was not seeded, so the row found at the end can only come from this
                // write.
                Node added = testing::openTask(u"t2"_s, now);
                added.title = u"Added as the window closed"_s;
                return state.addNode(added);
            },
            u"t2",
            [](const QJsonObject &row) { return row.value(u"title"_s) == u"Added as the window closed"_s; }}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace kirt
