// The classic task list rebuilds on every change of the state: filtering, sorting by score,
// grouping and the child counts of ten thousand nodes must stay well under a frame budget of
// 20 ms. Scrolling the list must stay smooth: the time from one drawn frame to the next while
// the list scrolls, under the X display the views are tested on (run under xvfb-run with
// QT_QPA_PLATFORM=xcb).

#include "components/tasks/task_classic_list_model.h"
#include "globals/app_state.h"
#include "qml_module.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <memory>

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

// The list in a window, scrolled one step per frame.
class ScrollingList {
public:
    explicit ScrollingList(int count)
    {
        _state._nodes(listOf(count));
        registerQmlModule(_engine);
        QQmlComponent component(&_engine);
        component.setData("import QtQuick\nimport Kirt\nRectangle { color: Theme.page\n"
                          "TaskClassicListView { objectName: \"list\"; anchors.fill: parent } }",
                          QUrl(u"qrc:/bench/List.qml"_s));
        _root.reset(qobject_cast<QQuickItem *>(component.create()));
        if (!_root)
            qFatal("%s", qPrintable(component.errorString()));
        _window.resize(1200, 800);
        _root->setParentItem(_window.contentItem());
        _root->setSize(QSizeF(1200, 800));
        _window.show();
        QObject::connect(&_window, &QQuickWindow::frameSwapped, &_window, [this] { ++_frames; });
        _flick = _root->findChild<QQuickItem *>(u"taskList"_s);
        waitFrames(3);
    }

    void waitFrames(int count)
    {
        const int target = _frames + count;
        while (_frames < target) {
            _window.update();
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
    }
    void step()
    {
        const double maxY = _flick->property("contentHeight").toDouble() - _flick->height();
        _y = _y + 80 > maxY ? 0 : _y + 80;
        _flick->setProperty("contentY", _y);
        _window.update();
        waitFrames(1);
    }

private:
    AppState _state;
    QQmlEngine _engine;
    QQuickWindow _window;
    std::unique_ptr<QQuickItem> _root;
    QQuickItem *_flick = nullptr;
    int _frames = 0;
    double _y = 0;
};

void BM_ScrollTaskListFrame(benchmark::State &state)
{
    ScrollingList list(int(state.range(0)));
    double worst = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        list.step();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        worst = std::max(worst, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["worst_ms"] = worst * 1000;
}
BENCHMARK(BM_ScrollTaskListFrame)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace
} // namespace kirt
