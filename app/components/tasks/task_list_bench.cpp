// The classic task list rebuilds on every change of the state: filtering, sorting by score,
// grouping and the child counts of ten thousand nodes must stay well under a frame budget of
// 20 ms. Scrolling the list must stay smooth: the time from one drawn frame to the next while
// the list scrolls, under the X display the views are tested on (run under xvfb-run with
// QT_QPA_PLATFORM=xcb).

#include "components/tasks/task_classic_list_model.h"
#include "globals/app_state.h"
#include "testing/scrolling_view.h"

#include <benchmark/benchmark.h>

extern const bool kirtBenchmarkDrawsWindows = true;

namespace kirt {
namespace {

using namespace Qt::StringLiterals;

// Top-level tasks with dates, stars, efforts and ages spread as on a busy board, one in five
// with two subtasks.
QList<Node> listOf(int count)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QList<qint64> estimates = {5, 10, 15, 30, 45, 60, 90, 120};
    QList<Node> nodes;
    for (int i = 0; i < count; ++i) {
        Node node;
        node.id = u"node-"_s + QString::number(i);
        node.title = u"Task %1 with a readable title"_s.arg(i);
        node.kind = i % 40 == 0 ? u"goal"_s : u"task"_s;
        node.facets = {node.kind};
        if (i % 3 != 0)
            node.estimateMin = estimates[i % estimates.size()];
        if (i % 3 == 0)
            node.deadline = now.addDays(i % 20 - 5);
        if (i % 5 == 0)
            node.dueDate = now.addDays(i % 9 - 3);
        node.stars = i % 4;
        node.createdAt = now.addDays(-(i % 60));
        node.updatedAt = node.createdAt;
        node.touchedAt = node.createdAt;
        nodes << node;
        if (i % 5 == 1) {
            for (int c = 0; c < 2; ++c) {
                Node child = node;
                child.id = node.id + u"-sub"_s + QString::number(c);
                child.kind = u"task"_s;
                child.facets = {u"task"_s};
                child.parentId = node.id;
                child.status = c == 0 ? u"done"_s : u"open"_s;
                nodes << child;
            }
        }
    }
    return nodes;
}

// One rebuild of the list model over the state's nodes: the scores are kept by the state until
// the nodes change, so the first pass of each iteration replaces the list to drop them.
void BM_RebuildTaskList(benchmark::State &state)
{
    AppState appState;
    const QList<Node> nodes = listOf(int(state.range(0)));
    appState._nodes(nodes);
    TaskClassicListModel model;
    model.setState(&appState);
    for (auto _ : state) {
        state.PauseTiming();
        appState._nodes(QList<Node>(nodes));
        state.ResumeTiming();
        model.rebuild();
    }
    state.counters["rows"] = model.visibleRowCount();
}
BENCHMARK(BM_RebuildTaskList)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(2);

// The same with the scores already kept, as after a change that keeps the nodes (a filter, the
// sort key, a collapsed group).
void BM_RebuildTaskListWarm(benchmark::State &state)
{
    AppState appState;
    appState._nodes(listOf(int(state.range(0))));
    TaskClassicListModel model;
    model.setState(&appState);
    for (auto _ : state)
        model.rebuild();
    state.counters["rows"] = model.visibleRowCount();
}
BENCHMARK(BM_RebuildTaskListWarm)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(2);

// The list in a window, scrolled down one step per frame.
void BM_ScrollTaskListFrame(benchmark::State &state)
{
    AppState appState;
    appState._nodes(listOf(int(state.range(0))));
    testing::ScrollingView view("import QtQuick\nimport Kirt\nRectangle { color: Theme.page\n"
                                "TaskClassicListView { objectName: \"list\"; anchors.fill: parent } }",
        u"taskList"_s, QSize(1200, 800), testing::ScrollingView::Axis::Vertical, 80);
    view.measure(state);
}
BENCHMARK(BM_ScrollTaskListFrame)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace
} // namespace kirt
