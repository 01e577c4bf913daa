// The velocity section on a workspace of 10,000 nodes with two years of completions: every
// figure its cards show, as one rebuild reads them after the node list changed (goal under
// 30 ms); and today's outline path over 2,000 fitting cells (goal under 2 ms).
#include "components/velocity/today_capacity_hull.h"
#include "components/velocity/velocity_section_model.h"
#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "models/node.h"

#include <benchmark/benchmark.h>

using namespace kirt;
using namespace Qt::StringLiterals;

// The section's model reads the theme's tokens, which need a GUI application.
extern const bool kirtBenchmarkDrawsWindows = true;

namespace {

constexpr int kNodes = 10000;
constexpr int kRoots = 1500;
constexpr int kHistoryDays = 730;

QList<Node> makeWorkspace()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate today = now.date();
    QList<Node> nodes;
    nodes.reserve(kNodes);
    for (int i = 0; i < kNodes; ++i) {
        Node node;
        node.id = u"node-%1"_s.arg(i);
        node.title = u"Work item %1"_s.arg(i);
        node.kind = i % 11 == 0 ? u"note"_s : i % 97 == 0 ? u"goal"_s : u"task"_s;
        node.facets = {node.kind};
        node.createdAt = now.addDays(-(i % kHistoryDays));
        node.updatedAt = node.createdAt;
        node.touchedAt = node.createdAt;
        // Two in five are done, spread over the two years.
        node.status = i % 5 < 2 ? u"done"_s : u"open"_s;
        if (node.status == u"done")
            node.completedAt = QDateTime(today.addDays(-(i % kHistoryDays) - 1), QTime(9 + i % 8, 0));
        if (i % 5 == 0)
            node.deadline = QDateTime(today.addDays(i % 90 - 45), QTime(17, 0));
        if (i % 13 != 0)
            node.estimateMin = 5 + i % 120;
        if (i % 7 == 0)
            node.project = u"Project %1"_s.arg(i % 12);
        node.deferCount = i % 17 == 0 ? i % 6 : 0;
        if (node.kind == u"goal") {
            node.goalMode = u"manual"_s;
            node.goalCurrent = i % 100;
            node.goalStart = now.addDays(-30);
            node.goalEnd = now.addDays(30 + i % 60);
        }
        if (i >= kRoots) {
            const int parent = i < 4 * kRoots ? i % kRoots : kRoots + (i % (3 * kRoots));
            node.parentId = u"node-%1"_s.arg(parent);
        }
        nodes.append(node);
    }
    return nodes;
}

struct Loaded {
    Loaded()
    {
        state._setActiveWorkspaceId(u"ws"_s);
        state._nodes(makeWorkspace());
        model.setState(&state);
    }
    AppMessenger messenger;
    AppState state {{.messenger = &messenger}};
    VelocitySectionModel model;
};

// Every property the section's cards bind to, after the nodes changed.
void BM_VelocitySectionFigures(benchmark::State &bench)
{
    Loaded ws;
    for (auto _ : bench) {
        ws.state._invalidateThroughput();
        benchmark::DoNotOptimize(ws.model.headline().size());
        benchmark::DoNotOptimize(ws.model.today().size());
        benchmark::DoNotOptimize(ws.model.chartValues().size());
        benchmark::DoNotOptimize(ws.model.chartLabels().size());
        benchmark::DoNotOptimize(ws.model.weekRows().size());
        benchmark::DoNotOptimize(ws.model.outlook().size());
        benchmark::DoNotOptimize(ws.model.goals().size());
        benchmark::DoNotOptimize(ws.model.flow().size());
        benchmark::DoNotOptimize(ws.model.adherence().size());
        benchmark::DoNotOptimize(ws.model.projects().size());
        benchmark::DoNotOptimize(ws.model.postponed().size());
    }
}
BENCHMARK(BM_VelocitySectionFigures)->Unit(benchmark::kMillisecond);

// 2,000 cells of a five-row grid: blocks of tiles with holes, so there are several contours.
QStringList makeCells()
{
    QStringList cells;
    for (int col = 0; cells.size() < 2000; ++col)
        for (int row = 0; row < 5 && cells.size() < 2000; ++row)
            if ((col * 5 + row) % 7 != 3)
                cells << QString::number(row) + u'|' + QString::number(col);
    return cells;
}

void BM_TodayCapacityHullPath(benchmark::State &bench)
{
    const QStringList cells = makeCells();
    for (auto _ : bench) {
        const std::optional<QPainterPath> path = buildTodayCapacityHullPath(cells, 115, 230, 12);
        benchmark::DoNotOptimize(path->elementCount());
    }
}
BENCHMARK(BM_TodayCapacityHullPath)->Unit(benchmark::kMillisecond);

} // namespace
