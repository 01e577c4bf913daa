// The replay queue against the real local backend: writes made while it is down are queued,
// outlive a restart of the app, and reach it in order once it is back.

#include "integrations/auth_session.h"
#include "integrations/backend_client.h"
#include "integrations/backend_errors.h"
#include "integrations/pending_writes_store.h"
#include "integrations/secret_store.h"
#include "integrations/sync_coordinator.h"
#include "support/device_store.h"
#include "testing/backend_fixture.h"
#include "testing/run_task.h"
#include "testing/test_clock.h"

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
    AppRun(const QString &folder, LocalBackend &backend) :
        prefs(folder + u"/prefs.json"_s),
        secrets(u"kirt-test"_s, folder + u"/secrets"_s, SecretStore::Mode::FileOnly),
        client(BackendClient::Options {{QUrl(backend.baseUrl()), backend.anonKey()}, &secrets})
    {
        setSharedPrefs(&prefs);
    }
    ~AppRun()
    {
        coordinator.reset();
        setSharedPrefs(nullptr);
    }

    void start()
    {
        runTask(client.restoreSession());
        coordinator = std::make_unique<SyncCoordinator>(&client);
        coordinator->onPermanentFailure = [this](const QString &kind, const std::exception &error) {
            givenUp.append(kind + u": "_s + QString::fromUtf8(error.what()));
        };
        coordinator->onQueueDrained = [this](int count) { drained.append(count); };
        coordinator->start();
    }

    // A guarded write as the stores make it; answers whether it failed.
    bool guard(TestClock &clock, WriteOperation operation, const QString &label, SyncCoordinator::GuardOptions options)
    {
        const int timersBefore = clock.pendingTimers();
        auto task = coordinator->guard(std::move(operation), label, std::move(options));
        // The first try fails as soon as the refused connection is reported; the guard then
        // waits 400 ms on the test clock.
        QSignalSpy idle(coordinator.get(), &SyncCoordinator::pendingCountChanged);
        for (int i = 0; i < 250 && clock.pendingTimers() == timersBefore; ++i)
            idle.wait(20);
        clock.advance(SyncCoordinator::retryDelay);
        try {
            runTask(std::move(task));
            return false;
        } catch (const BackendFailure &) {
            return true;
        }
    }

    // Lets one replay pass run and waits until it has finished.
    void replayPass(TestClock &clock)
    {
        QSignalSpy finished(coordinator.get(), &SyncCoordinator::replayPassFinished);
        clock.advance(SyncCoordinator::replayInterval);
        ASSERT_TRUE(finished.size() > 0 || finished.wait(10000));
    }

    DeviceStore prefs;
    SecretStore secrets;
    BackendClient client;
    std::unique_ptr<SyncCoordinator> coordinator;
    QStringList givenUp;
    QList<int> drained;
};

QCoro::Task<void> upsertNode(BackendClient *client, QJsonObject row)
{
    co_await client->from(u"nodes"_s).upsert(row);
}

QCoro::Task<void> deleteNode(BackendClient *client, QString id)
{
    co_await client->from(u"nodes"_s).eq(u"id"_s, id).remove();
}

QCoro::Task<void> insertEdge(BackendClient *client, QJsonObject row)
{
    co_await client->from(u"edges"_s).insert(row);
}

class SyncContractTest : public ::testing::Test {
protected:
    SyncContractTest() : clock(QDateTime::currentDateTime())
    {
        backend.start();
        user = backend.createUser({}, {{u"personal_workspace"_s, true}});
        // The session the app kept from an earlier sign-in.
        SecretStore store(u"kirt-test"_s, dir.path() + u"/secrets"_s, SecretStore::Mode::FileOnly);
        const auto session = AuthSession::fromAnswer(user.session, clockNow());
        runTask(store.write(u"session"_s, QString::fromUtf8(QJsonDocument(session->toStored()).toJson())));
        workspace = backend.rpc(u"ensure_personal_workspace"_s, {}, user.accessToken).json().toString();
    }

    QJsonObject node(const QString &id, const QString &title) const
    {
        return {{u"id"_s, id}, {u"title"_s, title}, {u"workspace_id"_s, workspace}};
    }
    QJsonArray serverNodes()
    {
        return backend
            .get(u"/rest/v1/nodes?select=id,title&order=id.asc&workspace_id=eq."_s + workspace, user.accessToken)
            .array();
    }

    TestClock clock;
    QTemporaryDir dir;
    LocalBackend backend;
    BackendUser user;
    QString workspace;
};

TEST_F(SyncContractTest, WritesMadeOfflineOutliveARestartAndArriveInOrder)
{
    ASSERT_EQ(backend.post(u"/rest/v1/nodes"_s, QJsonArray {node(u"n2"_s, u"doomed"_s)}, user.accessToken).status, 201);
    {
        AppRun run(dir.path(), backend);
        run.start();
        ASSERT_EQ(run.client.userId(), user.id);
        backend.stop();

        BackendClient *client = &run.client;
        const QJsonObject first = node(u"n1"_s, u"first"_s);
        const QJsonObject second = node(u"n1"_s, u"second"_s);
        EXPECT_TRUE(
            run.guard(clock, [client, first] { return upsertNode(client, first); }, u"upsertNode"_s, {u"n1"_s, first}));
        EXPECT_TRUE(run.guard(clock, [client] { return deleteNode(client, u"n2"_s); }, u"deleteNode"_s,
            {u"n2"_s, QJsonObject {{u"id"_s, u"n2"_s}}}));
        EXPECT_TRUE(run.guard(
            clock, [client, second] { return upsertNode(client, second); }, u"upsertNode"_s, {u"n1"_s, second}));
        const QJsonObject edge {{u"from_node"_s, u"n1"_s}, {u"to_node"_s, u"n2"_s}, {u"workspace_id"_s, workspace}};
        EXPECT_TRUE(run.guard(clock, [client, edge] { return insertEdge(client, edge); }, u"insertEdge"_s, {}));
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
    EXPECT_EQ(run.coordinator->pendingNodeUpserts(), QList<QJsonObject> {node(u"n1"_s, u"second"_s)});
    EXPECT_EQ(run.coordinator->pendingNodeDeletes(), QSet<QString> {u"n2"_s});

    ASSERT_TRUE(backend.start());
    run.replayPass(clock);
    EXPECT_EQ(run.coordinator->pendingCount(), 0);
    EXPECT_FALSE(run.coordinator->isOffline());
    EXPECT_EQ(run.drained, QList<int> {2});
    EXPECT_TRUE(run.givenUp.isEmpty());
    const QJsonArray rows = serverNodes();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].toObject().value(u"title"_s).toString(), u"second"_s);
    QCoreApplication::processEvents();
    EXPECT_EQ(run.prefs.getString(PendingWritesStore::storageKey), u"[]"_s);

    clock.advance(SyncCoordinator::replayInterval * 2);
    EXPECT_EQ(run.drained, QList<int> {2}) << "the drain is reported once";
}

TEST_F(SyncContractTest, ARefusedWriteIsGivenUpAfterSixPassesWhileTheOthersGoThrough)
{
    QJsonArray many;
    QJsonArray ids;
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
    refused.insert(u"no_such_column"_s, 1);
    const QList<PersistedWrite> stored {
        {u"w1"_s, u"upsertNode"_s, refused, user.id},
        {u"w2"_s, u"deleteNodes"_s, QJsonObject {{u"ids"_s, ids}}, user.id},
    };
    AppRun run(dir.path(), backend);
    run.prefs.setString(PendingWritesStore::storageKey, PendingWritesStore::encode(stored));
    run.start();
    ASSERT_EQ(run.coordinator->pendingCount(), 2);

    run.replayPass(clock);
    EXPECT_EQ(run.coordinator->pendingCount(), 1);
    EXPECT_TRUE(serverNodes().isEmpty()) << "161 ids went in chunks of at most 80";

    for (int pass = 2; pass <= 5; ++pass)
        run.replayPass(clock);
    EXPECT_TRUE(run.givenUp.isEmpty());
    EXPECT_EQ(run.coordinator->pendingCount(), 1);
    run.replayPass(clock);
    ASSERT_EQ(run.givenUp.size(), 1);
    EXPECT_TRUE(run.givenUp[0].startsWith(u"upsertNode: "_s));
    EXPECT_TRUE(run.givenUp[0].contains(u"PGRST204"_s));
    EXPECT_EQ(run.coordinator->pendingCount(), 0);
    EXPECT_EQ(run.drained, QList<int> {1});
    QCoreApplication::processEvents();
    EXPECT_EQ(run.prefs.getString(PendingWritesStore::storageKey), u"[]"_s) << "a given-up write is not kept";
}

} // namespace
} // namespace kirt
