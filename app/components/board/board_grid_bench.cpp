// The grid is laid out again whenever the ranking, the selection or the window's height
// changes, so building its model from a ranked board of ten thousand nodes has to stay well
// inside one frame (goal: under 5 ms).

#include "components/board/board_grid_model.h"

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

} // namespace
} // namespace kirt
