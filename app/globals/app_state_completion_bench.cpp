// A completion on a signed-in board of ten thousand nodes in the local backend, from the click's
// local change to the board that agrees with the backend again. "requests" counts what one
// completion sends; "longest_stall_ms" is the longest the event loop was held up meanwhile, what
// the user sees as a frame that comes late; "first_stall_ms" is that of the first completion after
// the board loaded, which once took the undo history's first copy of the whole board, and
// "later_stall_ms" the longest of the ones after it. The whole-reload variant is the road a completion
// took before it read back only the rows it changed.
#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "integrations/backend_client.h"
#include "integrations/sync_coordinator.h"
#include "integrations/write_tracking_node_store.h"
#include "support/clock.h"
#include "support/device_store.h"
#include "testing/backend_fixture.h"
#include "testing/board_rows.h"
#include "testing/run_task.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <optional>

using namespace kirt;
using namespace Qt::StringLiterals;

namespace {

constexpr int boardSize = 10000;

// The longest gap between two turns of the event loop while it runs.
class StallWatch {
public:
    StallWatch()
    {
        _tick.setInterval(0);
        QObject::connect(&_tick, &QTimer::timeout, [this] {
            _longest = std::max(_longest, _since.nsecsElapsed());
            _since.restart();
        });
    }
    void start()
    {
        _longest = 0;
        _since.start();
        _tick.start();
    }
    double stop()
    {
        _tick.stop();
        return double(std::max(_longest, _since.nsecsElapsed())) / 1e6;
    }

private:
    QTimer _tick;
    QElapsedTimer _since;
    qint64 _longest = 0;
};

struct SignedInBoard {
    SignedInBoard()
    {
        setSharedPrefs(&prefs);
        if (!server.start())
            return;
        client = std::make_unique<BackendClient>(BackendClient::Options {{QUrl(server.baseUrl()), server.anonKey()}});
        const auto board = kirt::testing::signInWithSeededBoard(server, *client, boardSize);
        sync = std::make_unique<SyncCoordinator>(client.get());
        sync->setUserId(board.user.id);
        state.emplace(AppStateServices {.client = client.get(), .sync = sync.get(), .messenger = &messenger});
        state->startSession();
        while (state->isLoading() || state->isLoadingUserData())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        QObject::connect(client.get(), &BackendClient::requestSent, [this] { ++requests; });
        // What the session reads after its load (the capacity, a product event) is over before
        // the first click, so that only a completion's own requests are counted.
        QElapsedTimer settling;
        settling.start();
        QElapsedTimer quiet;
        quiet.start();
        int seen = requests;
        while (settling.elapsed() < 5000 && quiet.elapsed() < 300) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (requests != seen) {
                seen = requests;
                quiet.restart();
            }
        }
    }
    ~SignedInBoard()
    {
        if (state)
            state->dispose();
        state.reset();
        setSharedPrefs(nullptr);
    }
    bool ready() const { return state && state->nodes().size() == boardSize; }
    // The open top-level tasks, most urgent first: the ones a user completes from the board.
    QStringList openRoots() const
    {
        QStringList ids;
        for (const Node *node : state->rankedRootNodes()) {
            if (node->status == u"open" && !node->isGoal())
                ids << node->id;
        }
        return ids;
    }

    QTemporaryDir dir;
    DeviceStore prefs {dir.filePath(u"prefs.json"_s)};
    kirt::testing::LocalBackend server;
    std::unique_ptr<BackendClient> client;
    std::unique_ptr<SyncCoordinator> sync;
    AppMessenger messenger;
    std::optional<AppState> state;
    int requests = 0;
};

// Completes one task after another as the board does.
template<typename Complete> void completeEach(benchmark::State &bench, Complete complete)
{
    SignedInBoard board;
    if (!board.ready()) {
        bench.SkipWithError("the signed-in board did not load");
        return;
    }
    const QStringList ids = board.openRoots();
    StallWatch stalls;
    double first = 0;
    double later = 0;
    int requests = 0;
    int round = 0;
    for (auto _ : bench) {
        const QString id = ids.at(round++ % ids.size());
        board.requests = 0;
        stalls.start();
        kirt::testing::runTask(complete(*board.state, id));
        benchmark::DoNotOptimize(board.state->rankedRootNodes().size());
        const double stall = stalls.stop();
        if (round == 1)
            first = stall;
        else
            later = std::max(later, stall);
        requests = std::max(requests, board.requests);
    }
    bench.counters["requests"] = requests;
    bench.counters["longest_stall_ms"] = std::max(first, later);
    bench.counters["first_stall_ms"] = first;
    bench.counters["later_stall_ms"] = later;
}

void BM_CompletionReadsBackTheChangedRows(benchmark::State &bench)
{
    completeEach(bench, [](AppState &state, const QString &id) -> QCoro::Task<void> {
        co_await state.completeNode(id);
    });
}
BENCHMARK(BM_CompletionReadsBackTheChangedRows)->Unit(benchmark::kMillisecond)->Iterations(20);

// A completion taken back: the board shows the task open again and the backend gets its row.
void BM_CompletionAndItsUndo(benchmark::State &bench)
{
    completeEach(bench, [](AppState &state, const QString &id) -> QCoro::Task<void> {
        co_await state.completeNode(id);
        co_await state.undo();
    });
}
BENCHMARK(BM_CompletionAndItsUndo)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_CompletionReloadsTheWholeBoard(benchmark::State &bench)
{
    completeEach(bench, [](AppState &state, const QString &id) -> QCoro::Task<void> {
        state.saveSnapshot(true);
        state._applyLocalDone(id, false, Clock::current().now());
        const QString zone = AppState::_localTimeZone();
        co_await state.nodeStore().completeNode(id, false, zone);
        const QString where = u"reloading nodes after completing"_s;
        co_await state._reloadNodesQuietly(where);
    });
}
BENCHMARK(BM_CompletionReloadsTheWholeBoard)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
