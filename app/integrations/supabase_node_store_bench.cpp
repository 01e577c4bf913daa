// Loads a board of ten thousand nodes from the local backend on loopback through the node
// store: the cost of a board load and of every quiet reload. Reports the requests per load.
#include "integrations/backend_client.h"
#include "integrations/supabase_node_store.h"
#include "integrations/sync_coordinator.h"
#include "testing/backend_fixture.h"
#include "testing/run_task.h"

#include <QDateTime>
#include <QJsonArray>
#include <QTimeZone>

#include <benchmark/benchmark.h>

using namespace kirt;
using namespace Qt::StringLiterals;

namespace {

constexpr int boardSize = 10000;

QJsonObject nodeRow(int i, const QString &workspace)
{
    const QDateTime base(QDate(2025, 1, 1), QTime(8, 0), QTimeZone::utc());
    QJsonObject row {{u"id"_s, u"node-%1"_s.arg(i)}, {u"title"_s, u"Task number %1"_s.arg(i)},
        {u"body"_s, u"Some notes about task %1"_s.arg(i)}, {u"kind"_s, i % 10 == 0 ? u"goal"_s : u"task"_s},
        {u"status"_s, u"open"_s}, {u"stars"_s, i % 4}, {u"estimate_min"_s, 15 + i % 120},
        {u"due_date"_s, base.addDays(i % 60).toString(Qt::ISODateWithMs)},
        {u"tag_ids"_s, QJsonArray {u"tag-%1"_s.arg(i % 7)}}, {u"sort_order"_s, double(i)},
        {u"created_at"_s, base.addSecs(i * 60).toString(Qt::ISODateWithMs)}, {u"workspace_id"_s, workspace}};
    if (i % 5)
        row.insert(u"parent_id"_s, u"node-%1"_s.arg(i / 5));
    return row;
}

void BM_LoadBoardFromLocalBackend(benchmark::State &state)
{
    kirt::testing::LocalBackend server;
    if (!server.start()) {
        state.SkipWithError("the local backend did not start");
        return;
    }
    const kirt::testing::BackendUser user = server.createUser();
    BackendClient client(BackendClient::Options {{QUrl(server.baseUrl()), server.anonKey()}});
    kirt::testing::runTask(client.signInWithPassword(user.email, user.password));
    const QString workspace = kirt::testing::runTask(client.rpc(u"ensure_personal_workspace"_s)).toString();
    for (int from = 0; from < boardSize; from += 1000) {
        QJsonArray rows;
        for (int i = from; i < from + 1000; ++i)
            rows.append(nodeRow(i, workspace));
        server.post(u"/rest/v1/nodes"_s, rows, user.accessToken);
    }
    SyncCoordinator sync(&client);
    SupabaseNodeStore store(&client, &sync);
    int requests = 0;
    QObject::connect(&client, &BackendClient::requestSent, &client, [&requests] { ++requests; });

    qsizetype loaded = 0;
    for (auto _ : state) {
        requests = 0;
        loaded = kirt::testing::runTask(store.loadNodes(workspace)).size();
    }
    state.counters["nodes"] = double(loaded);
    state.counters["requests"] = requests;
    if (loaded != boardSize)
        state.SkipWithError("the board did not load in full");
}

} // namespace

BENCHMARK(BM_LoadBoardFromLocalBackend)->Unit(benchmark::kMillisecond)->Iterations(5);
