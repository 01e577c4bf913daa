// The grid is laid out again whenever the ranking, the selection or the window's height
// changes, so building its model from a ranked board of ten thousand nodes has to stay well
// inside one frame (goal: under 5 ms).

#include "components/board/board_grid_model.h"
#include "globals/app_messenger.h"
#include "globals/app_state.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <random>

namespace kirt {
namespace {

using namespace Qt::StringLiterals;

// A ranked board as the ranking hands it over: mostly small pieces of work, some medium and a
// few large ones, with the odd node listed twice.
BoardInput rankedBoard(int count)
{
    std::mt19937 random(20261214);
    const QStringList lanes = {u"xs"_s, u"xs"_s, u"xs"_s, u"s"_s, u"s"_s, u"s"_s, u"m"_s, u"m"_s, u"l"_s};
    BoardInput input;
    input.ranked.reserve(count);
    for (int i = 0; i < count; ++i) {
        BoardEntry entry;
        entry.id = u"node-"_s + QString::number(1780000000000 + (random() % 200 == 0 ? i / 2 : i));
        entry.lane = lanes[int(random() % unsigned(lanes.size()))];
        entry.fitsToday = i < 12;
        input.ranked << entry;
    }
    input.selectedNodeId = u"node-1780000000005"_s;
    return input;
}

void BM_LayoutBoardGrid(benchmark::State &state)
{
    const BoardInput input = rankedBoard(int(state.range(0)));
    const BoardMetrics metrics = boardMetricsFor(false, 700);
    for (auto _ : state)
        benchmark::DoNotOptimize(layoutBoardGrid(input.ranked, metrics));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_LayoutBoardGrid)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->Complexity();

// The whole model update: placement, the node index, the canvas and the visible rows.
void BM_BuildGridModel(benchmark::State &state)
{
    const BoardInput input = rankedBoard(int(state.range(0)));
    BoardGridModel model {BoardGridModel::Detached {}};
    model.setViewWidth(1400);
    model.setViewHeight(732);
    model.setViewport(0, 0, 1400, 700);
    for (auto _ : state) {
        model.setInput(input);
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_BuildGridModel)->Arg(10000)->Unit(benchmark::kMillisecond);

// Scrolling moves the viewport: the rows that enter and leave it are worked out per step.
void BM_ScrollViewport(benchmark::State &state)
{
    BoardGridModel model {BoardGridModel::Detached {}};
    model.setViewWidth(1400);
    model.setViewHeight(732);
    model.setInput(rankedBoard(10000));
    double x = 0;
    for (auto _ : state) {
        x = x > 100000 ? 0 : x + 40;
        model.setViewport(x, 0, 1400, 700);
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_ScrollViewport)->Unit(benchmark::kMicrosecond);

// A board of ten thousand nodes in the application state: 1,500 top-level items, the rest up
// to three levels below them.
QList<Node> stateBoard()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate today = now.date();
    QList<Node> nodes;
    for (int i = 0; i < 10000; ++i) {
        Node node;
        node.id = u"node-%1"_s.arg(i);
        node.title = u"Work item %1 about topic %2"_s.arg(i).arg(i % 97);
        node.kind = i % 11 == 0 ? u"note"_s : u"task"_s;
        node.facets = {node.kind};
        node.createdAt = now.addDays(-(i % 90));
        node.updatedAt = node.createdAt;
        node.touchedAt = node.createdAt;
        node.sortOrder = i % 13;
        node.stars = i % 4;
        node.status = i % 9 == 0 ? u"done"_s : u"open"_s;
        if (i % 5 == 0)
            node.deadline = QDateTime(today.addDays(i % 21 - 3), QTime(17, 0));
        if (i % 3 == 0)
            node.dueDate = QDateTime(today.addDays(i % 15 - 5), QTime(9, 0));
        node.estimateMin = 5 + i % 120;
        if (i >= 1500)
            node.parentId = u"node-%1"_s.arg(i < 6000 ? i % 1500 : 1500 + (i % 4500));
        nodes.append(node);
    }
    return nodes;
}

// An edit that moves a node to a new rank, through to the grid's new rows: the state's update,
// the ranking, and the grid model that follows the state while the board is shown.
void BM_EditToRankedGrid(benchmark::State &bench)
{
    AppMessenger messenger;
    AppState state {{.messenger = &messenger}};
    state._nodes(stateBoard());
    BoardGridModel grid;
    grid.setViewWidth(1400);
    grid.setViewHeight(732);
    grid.setViewport(0, 0, 1400, 700);
    QCoreApplication::processEvents();
    int round = 0;
    for (auto _ : bench) {
        Node edited = state.nodes().at((round * 37) % 1500);
        edited.stars = (edited.stars + 1 + round++) % 4;
        state.updateNode(edited);
        // The state notifies on the next turn of the event loop and the grid follows on the
        // turn after, as in the app.
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
        benchmark::DoNotOptimize(grid.rowCount());
    }
    bench.counters["tiles"] = grid.tileCount();
    bench.counters["rows"] = grid.rowCount();
    state._cancelNodeWrites();
}
BENCHMARK(BM_EditToRankedGrid)->Unit(benchmark::kMillisecond);

// The same edits while another section is shown: the hidden grid does no work.
void BM_EditWithTheGridHidden(benchmark::State &bench)
{
    AppMessenger messenger;
    AppState state {{.messenger = &messenger}};
    state._nodes(stateBoard());
    BoardGridModel grid;
    grid.setShown(false);
    grid.setViewWidth(1400);
    grid.setViewHeight(732);
    grid.setViewport(0, 0, 1400, 700);
    QCoreApplication::processEvents();
    int round = 0;
    for (auto _ : bench) {
        Node edited = state.nodes().at((round * 37) % 1500);
        edited.stars = (edited.stars + 1 + round++) % 4;
        state.updateNode(edited);
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
        benchmark::DoNotOptimize(grid.rowCount());
    }
    bench.counters["tiles"] = grid.tileCount();
    bench.counters["rows"] = grid.rowCount();
    state._cancelNodeWrites();
}
BENCHMARK(BM_EditWithTheGridHidden)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kirt
