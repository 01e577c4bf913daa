// An import of ten thousand items through the application state into the local backend, from
// the file's bytes to the last written batch, beside the backend's own insert of the same rows
// ("backend_ms": the rows posted straight to the table in requests of the same size). While the
// import runs, a 16 ms timer stands for the window's frames: "frames" counts its ticks and
// "max_frame_gap_ms" is the longest the interface thread went without one.
#include "functions/import_file.h"
#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "integrations/backend_client.h"
#include "integrations/sync_coordinator.h"
#include "support/device_store.h"
#include "testing/backend_fixture.h"
#include "testing/run_task.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

using namespace kirt;
using namespace Qt::StringLiterals;

namespace {

constexpr int itemCount = 10000;

QByteArray csvOfItems()
{
    QByteArray csv = "title,notes,due\n";
    for (int i = 0; i < itemCount; ++i)
        csv += "Imported task " + QByteArray::number(i) + ",Notes about task " + QByteArray::number(i) + ",2026-0"
            + QByteArray::number(1 + i % 9) + "-1" + QByteArray::number(i % 10) + "\n";
    return csv;
}

void BM_ImportTenThousandItems(benchmark::State &bench)
{
    QTemporaryDir dir;
    DeviceStore prefs(dir.filePath(u"prefs.json"_s));
    setSharedPrefs(&prefs);
    kirt::testing::LocalBackend server;
    if (!server.start()) {
        bench.SkipWithError("the local backend did not start");
        return;
    }
    const QByteArray csv = csvOfItems();
    AppMessenger messenger;
    qint64 importNs = 0;
    qint64 backendNs = 0;
    qint64 frames = 0;
    qint64 maxGapMs = 0;
    qint64 written = 0;
    int round = 0;
    for (auto _ : bench) {
        bench.PauseTiming();
        // A fresh account each round, so every import meets an empty board.
        const kirt::testing::BackendUser user = server.createUser();
        BackendClient client(BackendClient::Options {{QUrl(server.baseUrl()), server.anonKey()}});
        kirt::testing::runTask(client.signInWithPassword(user.email, user.password));
        SyncCoordinator sync(&client);
        sync.setUserId(user.id);
        AppState state({.client = &client, .sync = &sync, .messenger = &messenger});
        state.startSession();
        while (state.isLoadingUserData())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);

        QElapsedTimer sinceFrame;
        QTimer frameTimer;
        frameTimer.setInterval(16);
        QObject::connect(&frameTimer, &QTimer::timeout, [&] {
            maxGapMs = std::max(maxGapMs, sinceFrame.restart());
            ++frames;
        });
        bench.ResumeTiming();

        QElapsedTimer timer;
        timer.start();
        sinceFrame.start();
        frameTimer.start();
        const ImportOutcome outcome = kirt::testing::runTask(state.importFileBytes(csv, u"tasks.csv"_s));
        frameTimer.stop();
        importNs += timer.nsecsElapsed();
        written = outcome.count;

        bench.PauseTiming();
        // The same rows written by the backend alone, into a second account's workspace.
        const kirt::testing::BackendUser other = server.createUser();
        const QString workspace = server.personalWorkspace(other);
        const ImportBundle bundle = parseImportFile(
            csv, u"tasks.csv"_s, QDateTime::currentDateTime(), u"9"_s + QString::number(round++));
        QList<QJsonArray> batches;
        for (qsizetype from = 0; from < bundle.items.size(); from += AppState::importBatchSize) {
            QJsonArray rows;
            for (qsizetype i = from; i < std::min(from + AppState::importBatchSize, bundle.items.size()); ++i) {
                QJsonObject row = bundle.items.at(i).toJson();
                row.insert(u"workspace_id"_s, workspace);
                rows.append(row);
            }
            batches.append(rows);
        }
        timer.start();
        for (const QJsonArray &rows : std::as_const(batches))
            server.post(u"/rest/v1/nodes"_s, rows, other.accessToken, {{"Prefer", "resolution=merge-duplicates"}});
        backendNs += timer.nsecsElapsed();
        state.dispose();
        bench.ResumeTiming();
    }
    const double iterations = double(bench.iterations());
    bench.counters["items"] = double(written);
    bench.counters["import_ms"] = double(importNs) / 1e6 / iterations;
    bench.counters["backend_ms"] = double(backendNs) / 1e6 / iterations;
    bench.counters["ratio"] = double(importNs) / double(std::max<qint64>(backendNs, 1));
    bench.counters["frames"] = double(frames) / iterations;
    bench.counters["max_frame_gap_ms"] = double(maxGapMs);
    setSharedPrefs(nullptr);
    if (written != itemCount)
        bench.SkipWithError("not every item was imported");
}

} // namespace

BENCHMARK(BM_ImportTenThousandItems)->Unit(benchmark::kMillisecond)->Iterations(3);
