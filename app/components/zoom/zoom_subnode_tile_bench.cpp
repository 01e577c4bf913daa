// Opening a parent with 500 children in the zoom window builds a tile for each: the values and
// colours of every tile after the node list changed (goal: under 5 ms). Run with
// QT_QPA_PLATFORM=offscreen.

#include "components/zoom/zoom_subnode_tile_model.h"

#include "globals/app_state.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace kirt {
namespace {

using namespace Qt::StringLiterals;

// A board of `total` nodes of which `children` hang below "parent": mixed kinds, every fifth
// done, some paused or postponed, some with subtasks of their own, some linked to a goal.
QList<Node> board(int children, int total)
{
    const QStringList kinds {u"task"_s, u"task"_s, u"task"_s, u"note"_s, u"link"_s, u"file"_s, u"goal"_s};
    const QDateTime created = QDateTime::currentDateTime().addDays(-30);
    QList<Node> nodes;
    nodes.reserve(total);
    Node parent;
    parent.id = u"parent"_s;
    parent.kind = u"task"_s;
    parent.facets = {parent.kind};
    parent.title = u"Parent"_s;
    parent.createdAt = created;
    parent.deadline = created.addDays(40);
    nodes.append(parent);
    for (int i = 0; nodes.size() < total; ++i) {
        Node node;
        node.id = u"n"_s + QString::number(i);
        node.kind = kinds[i % kinds.size()];
        node.facets = {node.kind};
        node.title = u"Child item number "_s + QString::number(i);
        node.createdAt = created.addSecs(i);
        node.touchedAt = node.createdAt;
        node.updatedAt = node.createdAt;
        if (i < children) {
            node.parentId = parent.id;
            if (i % 5 == 0)
                node.status = u"done"_s;
            node.hold = i % 11 == 0;
            node.deferCount = i % 6;
            node.stars = i % 4;
            if (i % 3 == 0)
                node.estimateMin = 15 + i % 90;
            if (i % 7 == 1)
                node.goalId = u"n6"_s;
            if (i % 9 == 2)
                node.dueDate = created.addDays(31 + i % 5);
        } else {
            // The rest hang below the first children, so many tiles are containers.
            node.parentId = u"n"_s + QString::number(i % children);
        }
        nodes.append(node);
    }
    return nodes;
}

void buildTilesOfAParent(benchmark::State &run)
{
    AppState state;
    const QList<Node> nodes = board(int(run.range(0)), 5000);
    const QList<Node> children = [&] {
        state._nodes(nodes);
        return state.getChildNodes(u"parent"_s);
    }();
    if (children.size() != run.range(0))
        run.SkipWithError("the children were not found");
    for (auto _ : run) {
        // The node list changes: every memo of the state starts afresh.
        run.PauseTiming();
        state._nodes(nodes);
        run.ResumeTiming();
        std::vector<std::unique_ptr<ZoomSubnodeTileModel>> tiles;
        tiles.reserve(children.size());
        for (const Node &child : children) {
            auto tile = std::make_unique<ZoomSubnodeTileModel>();
            tile->setState(&state);
            tile->setParentId(u"parent"_s);
            tile->setNodeId(child.id);
            benchmark::DoNotOptimize(tile->borderColor());
            tiles.push_back(std::move(tile));
        }
    }
}
BENCHMARK(buildTilesOfAParent)->Arg(500)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kirt
