// The board's refresh on a workspace of 10,000 nodes: after an edit of one node the state drops
// its indexes and ranks the top level again; after a filter change it ranks again over the kept
// container summaries. Each should stay well within one frame's budget of 20 ms.
#include "functions/ranking.h"
#include "globals/app_messenger.h"
#include "globals/app_state.h"

#include <benchmark/benchmark.h>

#include <optional>

using namespace kirt;
using namespace Qt::StringLiterals;

namespace {

constexpr int kNodes = 10000;
// Top-level work items; the rest hang below them, up to three levels deep.
constexpr int kRoots = 1500;

QList<Node> makeBoard()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate today = now.date();
    QList<Node> nodes;
    nodes.reserve(kNodes);
    for (int i = 0; i < kNodes; ++i) {
        Node node;
        node.id = u"node-%1"_s.arg(i);
        node.title = u"Work item %1 about topic %2"_s.arg(i).arg(i % 97);
        node.kind = i % 11 == 0 ? u"note"_s : (i % 29 == 0 && i < kRoots ? u"goal"_s : u"task"_s);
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
        if (i % 7 == 0)
            node.startedAt = now.addSecs(-3600);
        node.estimateMin = 5 + i % 120;
        node.projectId = u"project-%1"_s.arg(i % 12);
        node.tagIds = {u"tag-%1"_s.arg(i % 17)};
        if (i >= kRoots) {
            // Children of a root, or of an earlier child: a forest of modest depth.
            const int parent = i < 4 * kRoots ? i % kRoots : kRoots + (i % (3 * kRoots));
            node.parentId = u"node-%1"_s.arg(parent);
        }
        nodes.append(node);
    }
    return nodes;
}

struct Board {
    Board()
    {
        state._nodes(makeBoard());
        state.rankedRootNodes();
    }
    AppMessenger messenger;
    AppState state {{.messenger = &messenger}};
};

// With shared_with_another_list, a copy of the list (one a caller holds) still shares its array,
// so the edit copies the array once and carries the kept summaries over into the copy.
void BM_RerankAfterEditingOneNode(benchmark::State &bench)
{
    const bool shared = bench.range(0) != 0;
    Board board;
    int round = 0;
    for (auto _ : bench) {
        std::optional<QList<Node>> asLoaded;
        if (shared) {
            bench.PauseTiming();
            asLoaded = board.state.nodes();
            bench.ResumeTiming();
        }
        Node edited = board.state.nodes().at((round * 37) % kNodes);
        edited.title = u"Edited %1"_s.arg(round++);
        board.state.updateNode(edited);
        benchmark::DoNotOptimize(board.state.rankedRootNodes().size());
        benchmark::DoNotOptimize(board.state.inProgressRootCount());
        if (shared) {
            bench.PauseTiming();
            asLoaded.reset();
            bench.ResumeTiming();
        }
    }
    board.state._cancelNodeWrites();
}
BENCHMARK(BM_RerankAfterEditingOneNode)->ArgName("shared_with_another_list")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RerankAfterAssigningTheList(benchmark::State &bench)
{
    Board board;
    const QList<Node> other = makeBoard();
    const QList<Node> first = board.state.nodes();
    int round = 0;
    for (auto _ : bench) {
        board.state._nodes(round++ % 2 ? first : other);
        benchmark::DoNotOptimize(board.state.rankedRootNodes().size());
    }
}
BENCHMARK(BM_RerankAfterAssigningTheList)->Unit(benchmark::kMillisecond);

void BM_RerankAfterToggleOfATagFilter(benchmark::State &bench)
{
    Board board;
    for (auto _ : bench) {
        board.state.toggleTagFilter(u"tag-3"_s);
        benchmark::DoNotOptimize(board.state.rankedRootNodes().size());
    }
}
BENCHMARK(BM_RerankAfterToggleOfATagFilter)->Unit(benchmark::kMillisecond);

void BM_RerankAfterInProgressOnly(benchmark::State &bench)
{
    Board board;
    bool on = false;
    for (auto _ : bench) {
        on = !on;
        board.state.setInProgressOnly(on);
        benchmark::DoNotOptimize(board.state.rankedRootNodes().size());
    }
}
BENCHMARK(BM_RerankAfterInProgressOnly)->Unit(benchmark::kMillisecond);

void BM_RerankAfterASearch(benchmark::State &bench)
{
    Board board;
    int round = 0;
    for (auto _ : bench) {
        board.state._searchQuery(round++ % 2 ? u"topic 4"_s : u"topic 5"_s);
        benchmark::DoNotOptimize(board.state.rankedRootNodes().size());
    }
}
BENCHMARK(BM_RerankAfterASearch)->Unit(benchmark::kMillisecond);

} // namespace
