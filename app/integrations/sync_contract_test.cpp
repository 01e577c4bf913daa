// The replay queue against the real local backend: writes made while it is down are queued,
// outlive a restart of the app, and reach it in order once it is back.

#include "integrations/auth_session.h"
#include "integrations/backend_client.h"
#include "integrations/backend_errors.h"
#include "integrations/pending_writes_store.h"
#include "integrations/secret_store.h"
#include "integrations/supabase_board_store.h"
#include "integrations/supabase_node_store.h"
#include "integrations/sync_coordinator.h"
#include "support/device_store.h"
#include "testing/backend_fixture.h"
#include "testing/run_task.h"
#include "testing/test_clock.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using kirt::testing::BackendUser;
using kirt::testing::LocalBackend;
using kirt::testing::runTask;
using kirt::testing::TestClock;

namespace kirt {
namespace {

// One run of the app: its device store, its client with the stored session, its coordinator.
struct AppRun {
    // Runs made on the same folder share prefs.json and the secrets, which is how a second AppRun
    // stands for a restart of the app. The shared prefs are process-wide and cleared by the
    // destructor, so one run has to end before the next is made.
    AppRun(const QString &folder, LocalBackend &backend) :
        prefs(folder + u"/prefs.json"_s),
        secrets(u"kirt-test"_s, folder + u"/secrets"_s, SecretStore::Mode::FileOnly),
        client(BackendClient::Options {{QUrl(backend.baseUrl()), backend.anonKey()}, &secrets})
    {
        setSharedPrefs(&prefs);
    }
    // The coordinator goes first, while the device store is still installed. Its callbacks also
    // append to lists declared after it, which would be destroyed before it if the members were
    // left to their normal order.
    ~AppRun()
    {
        coordinator.reset();
        setSharedPrefs(nullptr);
    }

    void start()
    {
        // The session comes first: stored writes carry a user id, so the user must be known by the
        // time the coordinator starts.
        runTask(client.restoreSession());
        coordinator = std::make_unique<SyncCoordinator>(&client);
        // The callbacks are set before start(), so that nothing the coordinator reports from then
        // on is missed.
        coordinator->onPermanentFailure = [this](const QString &kind, const std::exception &error) {
            givenUp.append(kind + u": "_s + QString::fromUtf8(error.what()));
        };
        coordinator->onQueueDrained = [this](int count) { drained.append(count); };
        coordinator->start();
        nodes = std::make_unique<SupabaseNodeStore>(&client, coordinator.get());
        board = std::make_unique<SupabaseBoardStore>(&client, coordinator.get());
        // Connected after the session was restored, so the log leaves that traffic out. An entry
        // is the method and the path, such as "POST /rest/v1/nodes", which tests can count by
        // exact match.
        QObject::connect(&client, &BackendClient::requestSent, &client,
            [this](const HttpRequest &request) { requests.append(request.method + ' ' + request.path.toUtf8()); });
    }

    // Writes made through the stores while the backend is down: waits until each has failed
    // its first try, lets the 400 ms pass and expects every one to fail for good.
    void failAll(TestClock &clock, const std::function<void(std::vector<QCoro::Task<void>> &)> &write)
    {
        // Timers that were already there, such as the one for the replay, are the base line; each
        // write that has failed once adds one more for its retry.
        const int idleTimers = clock.pendingTimers();
        std::vector<QCoro::Task<void>> writes;
        write(writes);
        // The spy serves as a way to run the event loop: wait(20) returns on the signal or after
        // 20 ms. With 500 rounds the loop gives up after about 10 seconds.
        QSignalSpy idle(coordinator.get(), &SyncCoordinator::pendingCountChanged);
        for (int i = 0; i < 500 && clock.pendingTimers() < idleTimers + int(writes.size()); ++i)
            idle.wait(20);
        // One step serves all the writes, as they wait side by side. It must come after the last
        // of them has begun to wait, or a late one would start its 400 ms after the clock has
        // moved and never get its second try.
        clock.advance(SyncCoordinator::retryDelay);
        for (QCoro::Task<void> &write : writes)
            EXPECT_THROW(runTask(std::move(write)), BackendFailure);
    }

    // A guarded write as the stores make it; answers whether it failed.
    bool guard(TestClock &clock, WriteOperation operation, const QString &label, SyncCoordinator::GuardOptions options)
    {
        // Counted before the write is made, since the task starts at once and its retry timer is
        // recognised by the count changing.
        const int timersBefore = clock.pendingTimers();
        auto task = coordinator->guard(std::move(operation), label, std::move(options));
        // The first try fails as soon as the refused connection is reported; the guard then
        // waits 400 ms on the test clock.
        QSignalSpy idle(coordinator.get(), &SyncCoordinator::pendingCountChanged);
        for (int i = 0; i < 250 && clock.pendingTimers() == timersBefore; ++i)
            idle.wait(20);
        clock.advance(SyncCoordinator::retryDelay);
        // BackendFailure alone counts as the expected failure; another exception leaves this
        // method and fails the test.
        try {
            runTask(std::move(task));
            return false;
        } catch (const BackendFailure &) {
            return true;
        }
    }

    // Lets one replay pass run and waits until it has finished. While the pass waits on the
    // clock (for its pace or for a throttle), the app's clock and the server's clock move on
    // by a second together, so the server's request limit sees the time the app waited.
    void replayPass(TestClock &clock, LocalBackend *backend = nullptr)
    {
        // Made before the clock moves, so a pass that ends during the advance is still seen.
        QSignalSpy finished(coordinator.get(), &SyncCoordinator::replayPassFinished);
        const int idleTimers = clock.pendingTimers();
        clock.advance(SyncCoordinator::replayInterval);
        // Measured in real time, since the test clock stands still unless moved here. A pass that
        // hangs ends the loop after 60 seconds.
        QElapsedTimer limit;
        limit.start();
        while (finished.isEmpty() && limit.elapsed() < 60000) {
            // No timer beyond the base line means that the pass is waiting for an answer from the
            // network. Moving the clock would not help it, so real events are run instead.
            if (clock.pendingTimers() <= idleTimers) {
                finished.wait(10);
                continue;
            }
            // The offset is a running total that carries on from pass to pass, so the server's
            // clock does not jump back within a run. It moves before the app's clock, because the
            // advance may send the next request at once.
            if (backend)
                backend->setClockOffset(++serverSeconds);
            clock.advance(1s);
        }
        ASSERT_FALSE(finished.isEmpty()) << "the replay pass did not end";
    }

    // The order matters: the client holds a pointer to secrets, and the coordinator and the stores
    // are built on the client.
    DeviceStore prefs;
    SecretStore secrets;
    BackendClient client;
    std::unique_ptr<SyncCoordinator> coordinator;
    std::unique_ptr<SupabaseNodeStore> nodes;
    std::unique_ptr<SupabaseBoardStore> board;
    // What the callbacks recorded: given-up writes as "kind: message", and the count from each
    // report of an emptied queue.
    QStringList givenUp;
    QList<int> drained;
    QList<QByteArray> requests;
    qint64 serverSeconds = 0;
};

// A free function with parameters by value: the coroutine keeps its own copies of them, and so
// does not depend on the lambda that called it still being there after a suspension.
QCoro::Task<void> upsertNode(BackendClient *client, QJsonObject row)
{
    co_await client->from(u"nodes"_s).upsert(row);
}

QCoro::Task<void> deleteNode(BackendClient *client, QString id)
{
    // The filter on the id is what limits the removal to one row.
    const RestQuery query = client->from(u"nodes"_s).eq(u"id"_s, id);
    co_await query.remove();
}

QCoro::Task<void> insertEdge(BackendClient *client, QJsonObject row)
{
    co_await client->from(u"edges"_s).insert(row);
}

// The fixture leaves a running backend, a user with a workspace and a stored session in dir, so
// each AppRun on that folder starts signed in. Its helpers ask the backend directly with the
// user's token, past the app's client and queue, and so show what has really arrived.
class SyncContractTest : public ::testing::Test {
protected:
    // The test clock begins at the real time so that the app and the server agree on the time at
    // the start. backendConfig lets a derived fixture change the server's settings.
    explicit SyncContractTest(const QJsonObject &backendConfig = {}) :
        clock(QDateTime::currentDateTime()), backend(backendConfig)
    {
        backend.start();
        user = backend.createUser({}, {{u"personal_workspace"_s, true}});
        // The session the app kept from an earlier sign-in.
        SecretStore store(u"kirt-test"_s, dir.path() + u"/secrets"_s, SecretStore::Mode::FileOnly);
        const auto session = AuthSession::fromAnswer(user.session, clockNow());
        // The service name, the folder and the key "session" must match what AppRun's client
        // reads, or the run would start without a user.
        runTask(store.write(u"session"_s, QString::fromUtf8(QJsonDocument(session->toStored()).toJson())));
        workspace = backend.rpc(u"ensure_personal_workspace"_s, {}, user.accessToken).json().toString();
    }

    QJsonObject node(const QString &id, const QString &title) const
    {
        // The smallest row the tests need. Calling it again with the same id and another title
        // gives a later version of the same node.
        return {{u"id"_s, id}, {u"title"_s, title}, {u"workspace_id"_s, workspace}};
    }
    QJsonArray serverNodes()
    {
        return backend
            .get(u"/rest/v1/nodes?select=id,title&order=id.asc&workspace_id=eq."_s + workspace, user.accessToken)
            .array();
    }
    QJsonArray serverRows(const QString &query)
    {
        return backend.get(u"/rest/v1/"_s + query, user.accessToken).array();
    }
    // Sorted by the column itself, so the result can be compared with a fixed list. The filter
    // needs a workspace_id column; user_preferences is therefore read through serverRows.
    QStringList serverValues(const QString &table, const QString &column)
    {
        QStringList values;
        for (const QJsonValue &row :
            serverRows(table + u"?select="_s + column + u"&order="_s + column + u".asc&workspace_id=eq."_s + workspace))
            values.append(row.toObject().value(column).toString());
        return values;
    }
    void seed(const QString &table, const QJsonArray &rows)
    {
        // A failed assertion here ends this helper, not the test that called it.
        ASSERT_EQ(backend.post(u"/rest/v1/"_s + table, rows, user.accessToken).status, 201) << table.toStdString();
    }

    TestClock clock;
    QTemporaryDir dir;
    LocalBackend backend;
    BackendUser user;
    QString workspace;
};

TEST_F(SyncContractTest, WritesMadeOfflineOutliveARestartAndArriveInOrder)
{
    // Gives the queued deletion a row to remove, so that its arrival can be seen at the end.
    ASSERT_EQ(backend.post(u"/rest/v1/nodes"_s, QJsonArray {node(u"n2"_s, u"doomed"_s)}, user.accessToken).status, 201);
    {
        AppRun run(dir.path(), backend);
        run.start();
        ASSERT_EQ(run.client.userId(), user.id);
        // Stopped only once the session is restored, so that the writes below belong to a
        // signed-in user.
        backend.stop();

        BackendClient *client = &run.client;
        const QJsonObject first = node(u"n1"_s, u"first"_s);
        const QJsonObject second = node(u"n1"_s, u"second"_s);
        EXPECT_TRUE(
            run.guard(clock, [client, first] { return upsertNode(client, first); }, u"upsertNode"_s, {u"n1"_s, first}));
        EXPECT_TRUE(run.guard(clock, [client] { return deleteNode(client, u"n2"_s); }, u"deleteNode"_s,
            {u"n2"_s, QJsonObject {{u"id"_s, u"n2"_s}}}));
        // The same key as the first write, so this one takes its place in the queue.
        EXPECT_TRUE(run.guard(
            clock, [client, second] { return upsertNode(client, second); }, u"upsertNode"_s, {u"n1"_s, second}));
        const QJsonObject edge {{u"from_node"_s, u"n1"_s}, {u"to_node"_s, u"n2"_s}, {u"workspace_id"_s, workspace}};
        // Empty options: without a key and a payload the write can be replayed only as long as
        // this run lives.
        EXPECT_TRUE(run.guard(clock, [client, edge] { return insertEdge(client, edge); }, u"insertEdge"_s, {}));
        // Four writes, three entries: the latest n1, the deletion of n2 and the edge.
        EXPECT_EQ(run.coordinator->pendingCount(), 3);
        EXPECT_TRUE(run.coordinator->isOffline());

        // Still down at the next pass: nothing is lost, nothing counts against the writes.
        run.replayPass(clock);
        EXPECT_EQ(run.coordinator->pendingCount(), 3);
        run.coordinator->dispose();
    }

    // The app starts again; the queue comes back from the device store (the edge had nothing
    // to be rebuilt from, so it lived in memory only).
    AppRun run(dir.path(), backend);
    run.start();
    EXPECT_EQ(run.coordinator->pendingCount(), 2);
    // The payload of the later write came back, not that of the first.
    EXPECT_EQ(run.coordinator->pendingNodeUpserts(), QList<QJsonObject> {node(u"n1"_s, u"second"_s)});
    EXPECT_EQ(run.coordinator->pendingNodeDeletes(), QSet<QString> {u"n2"_s});

    ASSERT_TRUE(backend.start());
    run.replayPass(clock);
    EXPECT_EQ(run.coordinator->pendingCount(), 0);
    EXPECT_FALSE(run.coordinator->isOffline());
    // One report with the number of writes that went through, here the upsert of n1 and the
    // deletion of n2.
    EXPECT_EQ(run.drained, QList<int> {2});
    EXPECT_TRUE(run.givenUp.isEmpty());
    const QJsonArray rows = serverNodes();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].toObject().value(u"title"_s).toString(), u"second"_s);
    // Runs what is still waiting in the event loop, so that the emptied queue has been saved
    // before the stored text is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(run.prefs.getString(PendingWritesStore::storageKey), u"[]"_s);

    clock.advance(SyncCoordinator::replayInterval * 2);
    EXPECT_EQ(run.drained, QList<int> {2}) << "the drain is reported once";
}

TEST_F(SyncContractTest, ARefusedWriteIsGivenUpAfterSixPassesWhileTheOthersGoThrough)
{
    QJsonArray many;
    QJsonArray ids;
    // 161 is 2 × 80 + 1, so chunks of at most 80 take three requests: 80, 80 and 1.
    for (int i = 0; i < 161; ++i) {
        const QString id = u"bulk-"_s + QString::number(i);
        many.append(node(id, id));
        ids.append(id);
    }
    ASSERT_EQ(backend
                  .post(u"/rest/v1/nodes"_s, many, user.accessToken,
                      {{"Prefer", "resolution=merge-duplicates,return=minimal"}})
                  .status,
        201);
    QJsonObject refused = node(u"n1"_s, u"refused"_s);
    // A column the table does not have makes the backend refuse the row each time, with the code
    // PGRST204 checked below.
    refused.insert(u"no_such_column"_s, 1);
    // The queue is written as an earlier run would have stored it, which saves the offline phase.
    // Each entry has its own id, the kind, the payload and the user it belongs to.
    const QList<PersistedWrite> stored {
        {u"w1"_s, u"upsertNode"_s, refused, user.id},
        {u"w2"_s, u"deleteNodes"_s, QJsonObject {{u"ids"_s, ids}}, user.id},
    };
    AppRun run(dir.path(), backend);
    // Has to come between the constructor, which opens the store, and start(), which brings the
    // queue back.
    run.prefs.setString(PendingWritesStore::storageKey, PendingWritesStore::encode(stored));
    run.start();
    ASSERT_EQ(run.coordinator->pendingCount(), 2);

    run.replayPass(clock);
    // The deletion went through although the refused upsert stood before it in the queue.
    EXPECT_EQ(run.coordinator->pendingCount(), 1);
    EXPECT_TRUE(serverNodes().isEmpty()) << "161 ids went in chunks of at most 80";

    // Passes 2 to 5 bring the refusals to five, and the write is still kept; the pass after the
    // loop is the sixth and last.
    for (int pass = 2; pass <= 5; ++pass)
        run.replayPass(clock);
    EXPECT_TRUE(run.givenUp.isEmpty());
    EXPECT_EQ(run.coordinator->pendingCount(), 1);
    run.replayPass(clock);
    ASSERT_EQ(run.givenUp.size(), 1);
    EXPECT_TRUE(run.givenUp[0].startsWith(u"upsertNode: "_s));
    EXPECT_TRUE(run.givenUp[0].contains(u"PGRST204"_s));
    EXPECT_EQ(run.coordinator->pendingCount(), 0);
    // Only the deletion is counted: a write that was given up empties the queue but is not among
    // those sent.
    EXPECT_EQ(run.drained, QList<int> {1});
    QCoreApplication::processEvents();
    EXPECT_EQ(run.prefs.getString(PendingWritesStore::storageKey), u"[]"_s) << "a given-up write is not kept";
}

TEST_F(SyncContractTest, EveryKindOfWriteQueuedOfflineOutlivesARestart)
{
    // Each deletion and rename queued below needs a row on the server to act on; "a" and "b" stay,
    // as ends of the edges.
    seed(u"nodes"_s, {node(u"a"_s, u"a"_s), node(u"b"_s, u"b"_s), node(u"gone"_s, u"gone"_s)});
    seed(u"edges"_s,
        {QJsonObject {{u"from_node"_s, u"a"_s}, {u"to_node"_s, u"b"_s}, {u"type"_s, u"blocks"_s},
            {u"workspace_id"_s, workspace}}});
    seed(u"areas"_s,
        {QJsonObject {{u"name"_s, u"Old"_s}, {u"workspace_id"_s, workspace}},
            QJsonObject {{u"name"_s, u"Gone"_s}, {u"workspace_id"_s, workspace}}});
    seed(u"projects"_s, {QJsonObject {{u"id"_s, u"p1"_s}, {u"name"_s, u"P"_s}, {u"workspace_id"_s, workspace}}});
    seed(u"tags"_s, {QJsonObject {{u"id"_s, u"t2"_s}, {u"name"_s, u"old"_s}, {u"workspace_id"_s, workspace}}});
    {
        AppRun run(dir.path(), backend);
        run.start();
        backend.stop();
        const QJsonObject newEdge {{u"from_node"_s, u"a"_s}, {u"to_node"_s, u"n1"_s}, {u"type"_s, u"blocks"_s},
            {u"workspace_id"_s, workspace}};
        const QJsonObject tag {{u"id"_s, u"t1"_s}, {u"name"_s, u"urgent"_s}, {u"workspace_id"_s, workspace}};
        // Preferences are written a key at a time as well as whole.
        const QJsonObject language {{u"user_id"_s, user.id}, {u"language"_s, u"de"_s}};
        const QJsonObject dark {{u"user_id"_s, user.id}, {u"is_dark"_s, true}};
        QPointer<BackendClient> client(&run.client);
        run.failAll(clock, [&](std::vector<QCoro::Task<void>> &writes) {
            writes.push_back(run.nodes->upsertNode(node(u"n1"_s, u"new"_s)));
            writes.push_back(run.nodes->deleteNode(u"gone"_s));
            writes.push_back(run.nodes->insertEdge(newEdge));
            writes.push_back(run.nodes->deleteEdge(u"a"_s, u"b"_s, u"blocks"_s, workspace));
            writes.push_back(run.board->insertArea(workspace, u"Inbox"_s));
            // The new name comes before the old one: the area "Old" ends up as "New".
            writes.push_back(run.board->updateArea(u"New"_s, u"Old"_s, workspace));
            writes.push_back(run.board->deleteArea(workspace, u"Gone"_s));
            writes.push_back(run.board->deleteProject(u"p1"_s));
            writes.push_back(run.board->upsertTag(tag));
            writes.push_back(run.board->deleteTag(u"t2"_s));
            // Both go under the key "prefs", so they share one place in the queue, each with a
            // different column.
            for (const QJsonObject &prefs : {language, dark})
                writes.push_back(run.coordinator->guard(queuedWrite(client, u"saveUserPreferences"_s, prefs),
                    u"saveUserPreferences"_s, {u"prefs"_s, prefs}));
        });
        // Ten writes through the stores and two of preferences make twelve, but the two of
        // preferences were joined into one entry.
        EXPECT_EQ(run.coordinator->pendingCount(), 11);
        EXPECT_TRUE(run.coordinator->isOffline());
        run.coordinator->dispose();
    }

    AppRun run(dir.path(), backend);
    run.start();
    EXPECT_EQ(run.coordinator->pendingCount(), 11) << "every kind came back from the device store";
    ASSERT_TRUE(backend.start());
    // Passing the backend moves its clock along with the app's while the pass waits.
    run.replayPass(clock, &backend);
    EXPECT_EQ(run.coordinator->pendingCount(), 0);
    EXPECT_TRUE(run.givenUp.isEmpty()) << run.givenUp.join(u'\n').toStdString();
    EXPECT_EQ(run.drained, QList<int> {11});
    EXPECT_EQ(serverValues(u"nodes"_s, u"id"_s), (QStringList {u"a"_s, u"b"_s, u"n1"_s}));
    const QJsonArray edges = serverRows(u"edges?select=from_node,to_node&workspace_id=eq."_s + workspace);
    ASSERT_EQ(edges.size(), 1);
    EXPECT_EQ(edges[0].toObject().value(u"to_node"_s).toString(), u"n1"_s);
    EXPECT_EQ(serverValues(u"areas"_s, u"name"_s), (QStringList {u"Inbox"_s, u"New"_s}));
    EXPECT_TRUE(serverValues(u"projects"_s, u"id"_s).isEmpty());
    EXPECT_EQ(serverValues(u"tags"_s, u"id"_s), QStringList {u"t1"_s});
    const QJsonArray prefs = serverRows(u"user_preferences?select=language,is_dark"_s);
    ASSERT_EQ(prefs.size(), 1);
    // Both columns arrived, so joining the two preference writes merged their payloads; had the
    // later replaced the earlier, the language would be missing.
    EXPECT_EQ(prefs[0].toObject().value(u"language"_s).toString(), u"de"_s);
    EXPECT_TRUE(prefs[0].toObject().value(u"is_dark"_s).toBool());
}

TEST_F(SyncContractTest, ARowTheBackendFailsOnNeitherHoldsUpTheQueueNorIsGivenUp)
{
    seed(u"nodes"_s, {node(u"x1"_s, u"old"_s)});
    {
        AppRun run(dir.path(), backend);
        run.start();
        backend.stop();
        run.failAll(clock, [&](std::vector<QCoro::Task<void>> &writes) {
            // Four upserts of one kind can travel in one batch, and a batch that holds n3-breaks
            // fails as a whole. That n1, n2 and n4 still arrive below shows that the failing row
            // is set apart from its neighbours.
            for (const QString &id : {u"n1"_s, u"n2"_s, u"n3-breaks"_s, u"n4"_s})
                writes.push_back(run.nodes->upsertNode(node(id, id)));
            writes.push_back(run.nodes->deleteNode(u"x1"_s));
            writes.push_back(run.board->upsertTag(
                QJsonObject {{u"id"_s, u"t1"_s}, {u"name"_s, u"urgent"_s}, {u"workspace_id"_s, workspace}}));
        });
        EXPECT_EQ(run.coordinator->pendingCount(), 6);
        run.coordinator->dispose();
    }

    AppRun run(dir.path(), backend);
    run.start();
    ASSERT_TRUE(backend.start());
    // Any request that mentions this id now fails on the server's side, which is not the same as a
    // refusal of the row.
    backend.failRequestsContaining({u"n3-breaks"_s});
    run.replayPass(clock, &backend);
    EXPECT_EQ(serverValues(u"nodes"_s, u"id"_s), (QStringList {u"n1"_s, u"n2"_s, u"n4"_s}));
    EXPECT_EQ(serverValues(u"tags"_s, u"id"_s), QStringList {u"t1"_s});
    EXPECT_EQ(run.coordinator->pendingCount(), 1);
    EXPECT_FALSE(run.coordinator->isOffline()) << "the backend answers: pending, not offline";

    // One pass more than a refused write is allowed. A failure of the server does not use up
    // attempts, so the write is still pending afterwards.
    for (int pass = 0; pass < SyncCoordinator::maxReplayAttempts + 1; ++pass)
        run.replayPass(clock, &backend);
    EXPECT_TRUE(run.givenUp.isEmpty());
    EXPECT_EQ(run.coordinator->pendingCount(), 1);

    // An empty list ends the failures, and the next pass delivers the row that was kept.
    backend.failRequestsContaining({});
    run.replayPass(clock, &backend);
    EXPECT_EQ(run.coordinator->pendingCount(), 0);
    EXPECT_EQ(serverValues(u"nodes"_s, u"id"_s), (QStringList {u"n1"_s, u"n2"_s, u"n3-breaks"_s, u"n4"_s}));
    // The count is gathered over the passes until the queue is empty: five writes in the first
    // pass and one in the last give a single report of 6.
    EXPECT_EQ(run.drained, QList<int> {6});
}

// The backend with its own request limit per session.
class RateLimitedSyncTest : public SyncContractTest {
protected:
    // The null value replaces the fixture's setting for this key, so that the limit applies here.
    RateLimitedSyncTest() : SyncContractTest({{u"rate.rest_per_second"_s, QJsonValue()}}) { }
};

TEST_F(RateLimitedSyncTest, FourHundredWritesQueuedOfflineAllArriveWithinTheLimit)
{
    QJsonArray old;
    for (int i = 0; i < 100; ++i)
        old.append(node(u"old-%1"_s.arg(i, 3, 10, QChar(u'0')), u"old"_s));
    seed(u"nodes"_s, old);
    {
        AppRun run(dir.path(), backend);
        run.start();
        backend.stop();
        run.failAll(clock, [&](std::vector<QCoro::Task<void>> &writes) {
            for (int i = 0; i < 250; ++i)
                writes.push_back(run.nodes->upsertNode(node(u"new-%1"_s.arg(i, 3, 10, QChar(u'0')), u"new"_s)));
            for (int i = 0; i < 100; ++i)
                writes.push_back(run.nodes->deleteNode(u"old-%1"_s.arg(i, 3, 10, QChar(u'0'))));
            for (int i = 0; i < 50; ++i)
                writes.push_back(run.board->upsertTag(QJsonObject {
                    {u"id"_s, u"tag-%1"_s.arg(i)}, {u"name"_s, u"tag %1"_s.arg(i)}, {u"workspace_id"_s, workspace}}));
        });
        // 250 upserts, 100 deletions and 50 tags, each with a key of its own, so none takes the
        // place of another.
        EXPECT_EQ(run.coordinator->pendingCount(), 400);
        run.coordinator->dispose();
    }

    AppRun run(dir.path(), backend);
    run.start();
    ASSERT_TRUE(backend.start());
    // Forgets what start() may have sent, so the counts below belong to the replay pass.
    run.requests.clear();
    run.replayPass(clock, &backend);
    EXPECT_TRUE(run.givenUp.isEmpty()) << run.givenUp.size()
                                       << " given up, first: " << run.givenUp.value(0).toStdString();
    EXPECT_EQ(run.coordinator->pendingCount(), 0) << "one pass within the limit sends everything";
    // Sent one by one, the upserts alone would be 250 requests against the limit; in batches they
    // need two.
    EXPECT_EQ(run.requests.count("POST /rest/v1/nodes"), 2) << "250 node upserts go out in batches";
    EXPECT_EQ(run.requests.count("POST /rest/v1/tags"), 1);
    const QStringList ids = serverValues(u"nodes"_s, u"id"_s);
    // The 100 old nodes are gone and the 250 new ones are there; a lost upsert or deletion would
    // change the number.
    EXPECT_EQ(ids.size(), 250);
    EXPECT_TRUE(ids.front().startsWith(u"new-"_s));
    EXPECT_EQ(serverValues(u"tags"_s, u"id"_s).size(), 50);
}

} // namespace
} // namespace kirt
