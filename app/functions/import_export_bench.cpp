// Imports and exports boards of 1,000, 10,000 and 50,000 rows in each format: the largest files
// a user moves in or out in one go. "per_row" must stay flat as the rows grow (Google
// Benchmark also fits the growth: "_BigO" should read N, not N^2 or NlgN with a large RMS).
#include "functions/export_file.h"
#include "functions/import_file.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

using namespace kirt;

namespace {

QList<ExportWorkspace> makeBoard(int count)
{
    ExportWorkspace ws;
    ws.id = QStringLiteral("ws-1");
    ws.name = QStringLiteral("Team board");
    ws.color = QStringLiteral("#0284C7");
    for (int p = 0; p < 20; ++p)
        ws.projects.append({QStringLiteral("proj-%1").arg(p), QStringLiteral("Project %1").arg(p),
            QStringLiteral("#3B82F6"), std::nullopt, std::nullopt});
    for (int t = 0; t < 10; ++t)
        ws.tags.append({QStringLiteral("tag-%1").arg(t), QStringLiteral("Tag %1").arg(t), QStringLiteral("hash")});
    ws.folders = {QStringLiteral("General Notes"), QStringLiteral("Ideas")};
    const QDateTime base(QDate(2025, 1, 1), QTime(8, 0), Qt::UTC);
    for (int i = 0; i < count; ++i) {
        Node n;
        n.id = QStringLiteral("node-%1").arg(i);
        n.title = QStringLiteral("Task number %1 with a longer title").arg(i);
        n.kind = i % 10 == 0 ? QStringLiteral("note") : (i % 7 == 0 ? QStringLiteral("goal") : QStringLiteral("task"));
        n.facets = {n.kind};
        n.body = i % 3 == 0 ? std::optional<QString>(QStringLiteral("Some notes\nover two lines")) : std::nullopt;
        n.status = i % 4 == 0 ? QStringLiteral("done") : QStringLiteral("open");
        n.stars = i % 4;
        n.dueDate = base.addDays(i % 60);
        n.deadline = i % 3 == 0 ? std::optional<QDateTime>(base.addDays(i % 90)) : std::nullopt;
        n.estimateMin = 15 + i % 120;
        n.parentId = i % 5 ? std::optional<QString>(QStringLiteral("node-%1").arg(i / 5)) : std::nullopt;
        n.projectId = QStringLiteral("proj-%1").arg(i % 20);
        n.tagIds = {QStringLiteral("tag-%1").arg(i % 10)};
        n.area = i % 10 == 0 ? std::optional<QString>(QStringLiteral("Ideas")) : std::nullopt;
        n.workspaceId = ws.id;
        n.sortOrder = i;
        n.createdAt = base.addSecs(i * 60);
        n.updatedAt = base.addSecs(i * 90);
        n.touchedAt = base.addSecs(i * 120);
        ws.items.append(n);
        if (i % 20 == 0)
            ws.comments.append({QStringLiteral("comm-%1").arg(i), ws.id, n.id, std::nullopt, QStringLiteral("Alex"),
                QStringLiteral("A comment"), base, base});
        if (i % 50 == 0 && i > 0)
            ws.links.append({n.id, QStringLiteral("node-%1").arg(i - 1), QStringLiteral("blocks")});
    }
    return {ws};
}

QString makeTable(int count)
{
    QString text = QStringLiteral("\uFEFFTitle;Notes;Due Date;Status;Minutes\r\n");
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("Task %1;\"Notes; with a delimiter\";%2.03.2025;%3;%4\r\n")
                    .arg(i)
                    .arg(1 + i % 28)
                    .arg(i % 4 == 0 ? QStringLiteral("done") : QStringLiteral("open"))
                    .arg(15 + i % 100);
    return text;
}

const QDateTime kNow(QDate(2025, 3, 1), QTime(9, 0), Qt::LocalTime);

void setRows(benchmark::State &state)
{
    state.SetComplexityN(state.range(0));
    state.counters["per_row"] = benchmark::Counter(
        double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Runs one import or export per iteration the way a user's one-off import or export runs: on
// memory the process has handed back to the system. Otherwise a small file would reuse the
// pages the last iteration touched while a file above the allocator's reuse limit (32 MB) gets
// fresh pages every time, and per_row would compare the two instead of the work per row.
// Freeing the result is left out of the time at every size alike.
template<typename Run> void runOneOffs(benchmark::State &state, Run run)
{
    for (auto _ : state) {
        auto result = run();
        benchmark::DoNotOptimize(result);
        state.PauseTiming();
        {
            const auto dropped = std::move(result);
        }
        malloc_trim(0);
        state.ResumeTiming();
    }
    setRows(state);
}

void BM_ImportCsv(benchmark::State &state)
{
    const QString table = makeTable(int(state.range(0)));
    runOneOffs(state, [&] { return parseImportFile(table, QStringLiteral("tasks.csv"), kNow, QStringLiteral("1")); });
}

void BM_ImportJson(benchmark::State &state)
{
    const QString file = buildKirtExportJson(kNow, QStringLiteral("workspace"), makeBoard(int(state.range(0))));
    runOneOffs(state, [&] { return parseImportFile(file, QStringLiteral("export.json"), kNow, QStringLiteral("1")); });
}

// The same file as its bytes are read from disk.
void BM_ImportJsonBytes(benchmark::State &state)
{
    const QByteArray file
        = buildKirtExportJson(kNow, QStringLiteral("workspace"), makeBoard(int(state.range(0)))).toUtf8();
    runOneOffs(state, [&] { return parseImportFile(file, QStringLiteral("export.json"), kNow, QStringLiteral("1")); });
}

void BM_ExportJson(benchmark::State &state)
{
    const QList<ExportWorkspace> board = makeBoard(int(state.range(0)));
    runOneOffs(state, [&] { return buildKirtExportJson(kNow, QStringLiteral("workspace"), board); });
}

void BM_ExportCsv(benchmark::State &state)
{
    const QList<ExportWorkspace> board = makeBoard(int(state.range(0)));
    runOneOffs(state, [&] { return buildKirtExportCsv(board); });
}

void BM_ExportMarkdown(benchmark::State &state)
{
    const QList<ExportWorkspace> board = makeBoard(int(state.range(0)));
    runOneOffs(state, [&] { return buildKirtExportMarkdown(kNow, false, board); });
}

} // namespace

namespace {

void rowCounts(benchmark::internal::Benchmark *bench)
{
    bench->Arg(1000)->Arg(10000)->Arg(50000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_ImportCsv)->Apply(rowCounts);
BENCHMARK(BM_ImportJson)->Apply(rowCounts);
BENCHMARK(BM_ImportJsonBytes)->Apply(rowCounts);
BENCHMARK(BM_ExportJson)->Apply(rowCounts);
BENCHMARK(BM_ExportCsv)->Apply(rowCounts);
BENCHMARK(BM_ExportMarkdown)->Apply(rowCounts);
