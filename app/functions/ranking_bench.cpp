// The board ranks every top-level node on each change of the node list, so scoring and
// ranking must stay well inside one frame for a board of ten thousand nodes, and grow only
// linearly beyond it.

#include "functions/node_tree.h"
#include "functions/ranking.h"
#include "models/node.h"

#include <benchmark/benchmark.h>

#include <QHash>

#include <random>

namespace kirt {
namespace {

using namespace Qt::StringLiterals;

// A board of `count` nodes: a fifth of them top-level containers, each with four nodes below
// it spread over up to three further levels, with a mix of kinds, states, dates and estimates
// such as a real board holds.
QList<Node> syntheticBoard(qsizetype count, const QDateTime &now)
{
    std::mt19937 random(20260513);
    const auto chance = [&](int percent) { return int(random() % 100) < percent; };
    const auto between = [&](int low, int high) { return low + int(random() % unsigned(high - low + 1)); };
    // As the row codec leaves them: read as UTC, held as local time.
    const auto daysAway = [&](int low, int high) {
        return now.toUTC().addSecs(qint64(between(low, high)) * 86400 + between(-43200, 43200)).toLocalTime();
    };
    const QStringList kinds = {u"task"_s, u"task"_s, u"task"_s, u"task"_s, u"goal"_s, u"note"_s, u"link"_s};

    QList<Node> nodes;
    nodes.reserve(count);
    QList<std::pair<QString, int>> family; // ids and depths of the current container's nodes
    for (qsizetype i = 0; i < count; ++i) {
        Node node;
        node.id = u"node-"_s + QString::number(1780000000000 + i);
        node.title = u"Item %1 of the board"_s.arg(i);
        const bool root = i % 5 == 0;
        node.kind = root ? (chance(80) ? u"task"_s : u"goal"_s) : kinds[between(0, int(kinds.size()) - 1)];
        node.facets = {node.kind};
        node.status = chance(85) ? u"open"_s : (chance(80) ? u"done"_s : u"dropped"_s);
        if (root) {
            family = {{node.id, 0}};
        } else {
            const auto [parentId, depth] = family[between(0, int(family.size()) - 1)];
            node.parentId = parentId;
            if (depth < 3)
                family.append({node.id, depth + 1});
        }
        if (chance(30))
            node.deadline = daysAway(-10, 30);
        if (chance(10))
            node.deadlineTime = u"%1:%2"_s.arg(between(0, 23)).arg(between(0, 59));
        if (chance(40))
            node.dueDate = daysAway(-20, 20);
        node.stars = chance(70) ? 0 : between(1, 3);
        node.deferCount = chance(80) ? 0 : between(1, 5);
        node.hold = chance(5);
        node.hardStart = chance(5);
        if (chance(50))
            node.estimateMin = between(5, 120);
        if (chance(10))
            node.startedAt = daysAway(-5, 0);
        if (chance(20))
            node.projectId = u"proj-"_s + QString::number(between(1, 20));
        if (chance(30))
            node.tagIds = {u"tag-"_s + QString::number(between(1, 30))};
        node.sortOrder = between(0, 50);
        node.createdAt = daysAway(-90, -30);
        node.updatedAt = daysAway(-30, 0);
        node.touchedAt = daysAway(-60, 0);
        nodes.append(node);
    }
    return nodes;
}

// What the application state does when its node list changes: one container summary per
// top-level node, then the ranking by their keys.
void BM_ScoreAndRankBoard(benchmark::State &state)
{
    const QDateTime now = QDateTime::currentDateTime();
    const NodeTree tree(syntheticBoard(state.range(0), now));
    const QList<const Node *> roots = tree.roots();
    const BoardFilters filters;
    for (auto _ : state) {
        const AttentionMoment moment(now);
        QHash<QString, ContainerScoreInfo> infos;
        infos.reserve(roots.size());
        for (const Node *root : roots) {
            infos.emplace(root->id,
                computeContainerScoreInfo(tree.childrenOf(*root), *root, tree.openDescendantsOf(*root), moment));
        }
        const NodeRefs ranked
            = rankRootNodes(roots, filters, [&](const Node &root) { return rankingKey(*infos.constFind(root.id)); });
        benchmark::DoNotOptimize(ranked.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ScoreAndRankBoard)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The index the walks above use, built once per change of the node list.
void BM_BuildNodeTree(benchmark::State &state)
{
    const QList<Node> nodes = syntheticBoard(state.range(0), QDateTime::currentDateTime());
    for (auto _ : state) {
        const NodeTree tree(nodes);
        benchmark::DoNotOptimize(&tree);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BuildNodeTree)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace
} // namespace kirt
