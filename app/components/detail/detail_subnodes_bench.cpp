// Opening a parent with many children in the detail panel builds the subnode rows at once
// (goal: under 5 ms for 500 children in a board of 5,000 nodes). Run with
// QT_QPA_PLATFORM=offscreen.

#include "detail_subnodes_model.h"

#include "globals/app_state.h"

#include <benchmark/benchmark.h>

namespace kirt {
namespace {

using namespace Qt::StringLiterals;

// A board of `total` nodes of which `children` hang below "parent": three named groups and
// ungrouped ones, every fifth done, some paused, with estimates and mixed kinds.
QList<Node> board(int children, int total)
{
    const QStringList kinds {u"task"_s, u"task"_s, u"note"_s, u"link"_s, u"file"_s, u"goal"_s};
    const QDateTime created(QDate(2026, 3, 1), QTime(9, 0));
    QList<Node> nodes;
    nodes.reserve(total);
    Node parent;
    parent.id = u"parent"_s;
    parent.kind = u"task"_s;
    parent.facets = {parent.kind};
    parent.title = u"Parent"_s;
    parent.createdAt = created;
    nodes.append(parent);
    for (int i = 0; nodes.size() < total; ++i) {
        Node node;
        node.id = u"n"_s + QString::number(i);
        node.kind = kinds[i % kinds.size()];
        node.facets = {node.kind};
        node.title = u"Child item number "_s + QString::number(i);
        node.createdAt = created.addSecs(i);
        if (i < children) {
            node.parentId = parent.id;
            if (i % 4 != 3)
                node.groupId = u"group-"_s + QString::number(i % 4);
            node.sortOrder = (i * 37) % children;
            if (i % 5 == 0)
                node.status = u"done"_s;
            node.hold = i % 11 == 0;
            if (i % 3 == 0)
                node.estimateMin = 15 + i % 90;
        }
        nodes.append(node);
    }
    return nodes;
}

void buildRowsOfAParent(benchmark::State &run)
{
    AppState state;
    state._nodes(board(int(run.range(0)), 5000));
    DetailSubnodesModel model;
    model.setState(&state);
    model.setNodeId(u"parent"_s);
    if (model.count() != run.range(0))
        run.SkipWithError("the children were not found");
    for (auto _ : run) {
        model.refresh();
        benchmark::DoNotOptimize(model.rows());
    }
}
BENCHMARK(buildRowsOfAParent)->Arg(500)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kirt
