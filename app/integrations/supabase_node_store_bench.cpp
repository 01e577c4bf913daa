// Loads a board of ten thousand nodes from the local backend on loopback through the node
// store: the cost of a board load and of every quiet reload. Reports the requests per load, and
// beside each load reads the same rows straight from the server's SQLite file, so that the
// ratio ("store_per_sqlite") compares the two under the same machine load. "pages_ms" is the
// same pages fetched and only counted: what the server and the transfer take of the load, the
// rest being the client's reading of rows into nodes. On a busy machine the wall times wander;
// "server_cpu_ms" and "client_cpu_ms" are the processor time each side spent on one load.
#include "integrations/backend_client.h"
#include "integrations/supabase_node_store.h"
#include "integrations/sync_coordinator.h"
#include "testing/backend_fixture.h"
#include "testing/board_rows.h"
#include "testing/run_task.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTimeZone>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace kirt;
using namespace Qt::StringLiterals;

namespace {

constexpr int boardSize = 10000;

// The processor time all threads of a process have run, in nanoseconds, from the scheduler's
// own count; 0 when it cannot be read.
qint64 processCpuNs(qint64 pid)
{
    qint64 total = 0;
    const QDir tasks(u"/proc/%1/task"_s.arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(task + u"/schedstat"_s));
        if (stat.open(QIODevice::ReadOnly))
            total += stat.readAll().split(' ').value(0).trimmed().toLongLong();
    }
    return total;
}

// Every column of the workspace's rows in the store's order, read as the C API hands them out:
// the least any server must do to answer the load. Answers the rows read, or -1 on a failure.
qint64 readRowsStraight(sqlite3 *db, const QByteArray &workspace)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT * FROM nodes WHERE workspace_id = ? ORDER BY sort_order, created_at", -1,
            &statement, nullptr)
        != SQLITE_OK)
        return -1;
    sqlite3_bind_text(statement, 1, workspace.constData(), int(workspace.size()), SQLITE_TRANSIENT);
    qint64 rows = 0;
    qint64 checksum = 0;
    const int columns = sqlite3_column_count(statement);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        ++rows;
        for (int i = 0; i < columns; ++i) {
            switch (sqlite3_column_type(statement, i)) {
            case SQLITE_INTEGER:
                checksum += sqlite3_column_int64(statement, i);
                break;
            case SQLITE_FLOAT:
                checksum += qint64(sqlite3_column_double(statement, i));
                break;
            case SQLITE_TEXT:
                checksum += sqlite3_column_text(statement, i)[0] + sqlite3_column_bytes(statement, i);
                break;
            default:
                break;
            }
        }
    }
    sqlite3_finalize(statement);
    benchmark::DoNotOptimize(checksum);
    return rows;
}

void BM_LoadBoardFromLocalBackend(benchmark::State &state)
{
    kirt::testing::LocalBackend server;
    if (!server.start()) {
        state.SkipWithError("the local backend did not start");
        return;
    }
    BackendClient client(BackendClient::Options {{QUrl(server.baseUrl()), server.anonKey()}});
    const auto [user, workspace] = kirt::testing::signInWithSeededBoard(server, client, boardSize);
    SyncCoordinator sync(&client);
    SupabaseNodeStore store(&client, &sync);
    int requests = 0;
    QObject::connect(&client, &BackendClient::requestSent, &client, [&requests] { ++requests; });

    sqlite3 *db = nullptr;
    const QByteArray file = QDir(server.dataDir()).filePath(u"kirt.sqlite"_s).toUtf8();
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        state.SkipWithError("the server's database did not open");
        return;
    }

    const auto countPages = [&] {
        qsizetype rows = 0;
        kirt::testing::runTask(client.from(u"nodes"_s)
                .select(u"*"_s)
                .eq(u"workspace_id"_s, workspace)
                .order(u"sort_order"_s)
                .order(u"created_at"_s)
                .fetchAllPageTexts(
                    [&rows](const QByteArray &text) {
                        const qsizetype count = countJsonArrayElements(text);
                        rows += count;
                        return count;
                    },
                    SupabaseNodeStore::pageSize));
        return rows;
    };

    qsizetype loaded = 0;
    int storeRequests = 0;
    qint64 straightRows = 0;
    qsizetype pageRows = 0;
    qint64 storeNs = 0;
    qint64 straightNs = 0;
    qint64 pagesNs = 0;
    qint64 serverCpuNs = 0;
    qint64 clientCpuNs = 0;
    const qint64 serverPid = server.processId();
    const qint64 clientPid = QCoreApplication::applicationPid();
    QElapsedTimer timer;
    for (auto _ : state) {
        requests = 0;
        const qint64 serverBefore = processCpuNs(serverPid);
        const qint64 clientBefore = processCpuNs(clientPid);
        timer.start();
        loaded = kirt::testing::runTask(store.loadNodes(workspace)).size();
        storeNs += timer.nsecsElapsed();
        serverCpuNs += processCpuNs(serverPid) - serverBefore;
        clientCpuNs += processCpuNs(clientPid) - clientBefore;
        storeRequests = requests;
        state.PauseTiming();
        timer.start();
        straightRows = readRowsStraight(db, workspace.toUtf8());
        straightNs += timer.nsecsElapsed();
        timer.start();
        pageRows = countPages();
        pagesNs += timer.nsecsElapsed();
        state.ResumeTiming();
    }
    sqlite3_close(db);
    state.counters["nodes"] = double(loaded);
    state.counters["requests"] = storeRequests;
    state.counters["sqlite_ms"] = double(straightNs) / 1e6 / double(state.iterations());
    state.counters["server_cpu_ms"] = double(serverCpuNs) / 1e6 / double(state.iterations());
    state.counters["client_cpu_ms"] = double(clientCpuNs) / 1e6 / double(state.iterations());
    state.counters["pages_ms"] = double(pagesNs) / 1e6 / double(state.iterations());
    state.counters["store_per_sqlite"] = straightNs > 0 ? double(storeNs) / double(straightNs) : 0.0;
    if (loaded != boardSize || straightRows != boardSize || pageRows != boardSize)
        state.SkipWithError("the board did not load in full");
}

} // namespace

BENCHMARK(BM_LoadBoardFromLocalBackend)->Unit(benchmark::kMillisecond)->Iterations(5);
