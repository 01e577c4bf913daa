// A signed-in start with ten thousand nodes in the local backend, up to the ranked board in
// memory: the workspaces, the preferences and the board load through the application state,
// then the state ranks the open top-level work as the board shows it. Beside each start the
// board's own read through the node store is timed alone ("backend_ms"), the part the backend
// and the wire take.
#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "integrations/backend_client.h"
#include "integrations/sync_coordinator.h"
#include "integrations/write_tracking_node_store.h"
#include "support/device_store.h"
#include "testing/backend_fixture.h"
#include "testing/board_rows.h"
#include "testing/run_task.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

using namespace kirt;
using namespace Qt::StringLiterals;

namespace {

constexpr int boardSize = 10000;

void BM_SignedInStartToRankedBoard(benchmark::State &bench)
{
    QTemporaryDir dir;
    DeviceStore prefs(dir.filePath(u"prefs.json"_s));
    setSharedPrefs(&prefs);
    kirt::testing::LocalBackend server;
    if (!server.start()) {
        bench.SkipWithError("the local backend did not start");
        return;
    }
    BackendClient client(BackendClient::Options {{QUrl(server.baseUrl()), server.anonKey()}});
    const auto [user, workspace] = kirt::testing::signInWithSeededBoard(server, client, boardSize);
    SyncCoordinator sync(&client);
    sync.setUserId(user.id);
    AppMessenger messenger;

    qsizetype loaded = 0;
    qsizetype ranked = 0;
    qint64 backendNs = 0;
    QElapsedTimer timer;
    for (auto _ : bench) {
        AppState state({.client = &client, .sync = &sync, .messenger = &messenger});
        state.startSession();
        while (state.isLoading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        const NodeRefs &board = state.rankedRootNodes();
        loaded = state.nodes().size();
        ranked = board.size();
        bench.PauseTiming();
        // The rest of the start (accounts, mail) ends before the next start begins.
        while (state.isLoadingUserData())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        timer.start();
        benchmark::DoNotOptimize(kirt::testing::runTask(state.nodeStore().loadNodes(workspace)).size());
        backendNs += timer.nsecsElapsed();
        state.dispose();
        bench.ResumeTiming();
    }
    bench.counters["nodes"] = double(loaded);
    bench.counters["ranked_roots"] = double(ranked);
    bench.counters["backend_ms"] = double(backendNs) / 1e6 / double(bench.iterations());
    setSharedPrefs(nullptr);
    if (loaded != boardSize)
        bench.SkipWithError("the board did not load in full");
}

} // namespace

BENCHMARK(BM_SignedInStartToRankedBoard)->Unit(benchmark::kMillisecond)->Iterations(5);
