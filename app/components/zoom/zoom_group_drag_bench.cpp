// Dragging a tile over a parent with 300 children in 12 groups must stay smooth: the time from
// one pointer move to the frame that shows it, while the dragged copy passes over cards and
// strips that open and close under it (run under xvfb-run with QT_QPA_PLATFORM=xcb).

#include "globals/app_state.h"
#include "qml_module.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <functional>
#include <memory>

// A const at namespace scope is private to its file; extern makes it visible to the linker.
extern const bool kirtBenchmarkDrawsWindows = true;

namespace kirt {
namespace {

using namespace Qt::StringLiterals;

// "parent" with `count` open tasks spread over `groups` groups, in their blocks' order.
QList<Node> groupedParent(int count, int groups)
{
    const QDateTime now = QDateTime::currentDateTime();
    QList<Node> nodes;
    Node parent;
    parent.id = u"parent"_s;
    parent.kind = u"task"_s;
    parent.facets = {parent.kind};
    parent.title = u"Parent"_s;
    parent.createdAt = now;
    nodes << parent;
    for (int i = 0; i < count; ++i) {
        Node node;
        node.id = u"n"_s + QString::number(i);
        node.parentId = parent.id;
        node.kind = u"task"_s;
        node.facets = {node.kind};
        node.title = u"Child task number %1 of the relaunch"_s.arg(i);
        // Groups are dealt out in turn, so with 300 children in 12 groups each gets 25. Child 13
        // lands in group 1 with sortOrder 1 * 1000 + 13 / 12 = 1001. The blocks stay apart while a
        // group holds at most 1000 children.
        const int group = i % groups;
        node.groupId = u"group-"_s + QString::number(group);
        node.sortOrder = group * 1000 + i / groups;
        node.estimateMin = 15 + i % 60;
        node.stars = i % 4;
        node.createdAt = now;
        node.updatedAt = now;
        node.touchedAt = now;
        nodes << node;
    }
    return nodes;
}

// Shows the grouped view in a real window and drives it with synthetic mouse events, counting
// frames as they are swapped. Members are destroyed in reverse order, so the root item goes before
// the window, the engine and the state it was built on.
class DragWindow {
public:
    explicit DragWindow(int children, int groups)
    {
        _state._nodes(groupedParent(children, groups));
        // The QML text below imports Kirt, so the module has to be registered before the component
        // is compiled.
        registerQmlModule(_engine);
        QQmlComponent component(&_engine);
        component.setData("import QtQuick\nimport Kirt\nRectangle { color: Theme.page\n"
                          "ZoomGroupedCardsView { objectName: \"grouped\"; x: 16; y: 16; width: parent.width - 32;"
                          " parentId: \"parent\" } }",
            QUrl(u"qrc:/bench/Grouped.qml"_s));
        _root.reset(qobject_cast<QQuickItem *>(component.create()));
        if (!_root)
            qFatal("%s", qPrintable(component.errorString()));
        _window.resize(1400, 1000);
        // This sets only the visual parent; _root keeps ownership of the item.
        _root->setParentItem(_window.contentItem());
        _root->setSize(QSizeF(1400, 1000));
        // The signal can come from a render thread. With the window as context the count is raised
        // in the window's own thread, the one that reads it in waitFrame().
        QObject::connect(&_window, &QQuickWindow::frameSwapped, &_window, [this] { ++_frames; });
        _window.show();
        waitFrame();
    }
    // Lets go of the button at the last position sent, so that the drag ends while window and
    // items still exist.
    ~DragWindow() { send(QEvent::MouseButtonRelease, _at, Qt::LeftButton, Qt::NoButton); }

    // Runs the event loop until one more frame is counted. Each turn asks for an update, because a
    // scene without changes draws no frame and the loop would not end.
    void waitFrame()
    {
        const int target = _frames + 1;
        while (_frames < target) {
            _window.update();
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
    }
    void send(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        _at = at;
        QMouseEvent event(type, at, at, _window.mapToGlobal(at), button, buttons, Qt::NoModifier,
            QPointingDevice::primaryPointingDevice());
        QCoreApplication::sendEvent(&_window, &event);
    }
    // Searches depth first: a child's whole subtree comes before its next sibling. The starting
    // item itself is not compared, and no match gives null.
    static QQuickItem *find(QQuickItem *under, const QString &name)
    {
        for (QQuickItem *child : under->childItems()) {
            if (child->objectName() == name)
                return child;
            if (QQuickItem *found = find(child, name))
                return found;
        }
        return nullptr;
    }
    // Presses on the first tile and moves until its drag runs.
    void startDrag()
    {
        QQuickItem *tile = find(_root.get(), u"tile_n0"_s);
        if (!tile)
            qFatal("no tile");
        const QPointF from = tile->mapToScene(QPointF(200, 40));
        send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        // A drag begins only once the pointer has gone some distance from the press, so five moves
        // lead 40 pixels down. Each waits for its frame to let the view react before the next.
        for (int step = 1; step <= 5; ++step) {
            send(QEvent::MouseMove, from + QPointF(0, step * 8), Qt::NoButton, Qt::LeftButton);
            waitFrame();
        }
    }
    // One pointer move of the drag, up and down across the two columns.
    void step()
    {
        ++_step;
        // The height runs up and down in steps of 9: lap 0 gives 40, lap 100 gives 940 and lap 199
        // gives 49. After every 200 steps x changes between 300 and 1000.
        const int lap = _step % 200;
        const double y = 40 + (lap < 100 ? lap : 200 - lap) * 9;
        const double x = (_step / 200) % 2 == 0 ? 300 : 1000;
        send(QEvent::MouseMove, QPointF(x, y), Qt::NoButton, Qt::LeftButton);
    }
    int tiles() const
    {
        int count = 0;
        // A lambda cannot name itself when declared with auto, so the recursion goes through a
        // std::function captured by reference.
        const std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            for (QQuickItem *child : item->childItems()) {
                count += child->objectName().startsWith(u"tile_"_s);
                walk(child);
            }
        };
        walk(_root.get());
        return count;
    }

private:
    AppState _state;
    QQmlEngine _engine;
    QQuickWindow _window;
    std::unique_ptr<QQuickItem> _root;
    QPointF _at;
    int _frames = 0;
    int _step = 0;
};

void BM_DragTileOverGroups(benchmark::State &state)
{
    DragWindow window(int(state.range(0)), int(state.range(1)));
    // Building the window and starting the drag stay outside the loop, so neither is part of the
    // measured time.
    window.startDrag();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        window.step();
        window.waitFrame();
        // The benchmark uses manual time, which is given in seconds, hence the division of the
        // nanoseconds.
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
    state.counters["tiles"] = window.tiles();
}
BENCHMARK(BM_DragTileOverGroups)->Args({300, 12})->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace
} // namespace kirt
