// Scrolling a board of two thousand tiles must stay smooth: the time from one drawn frame to
// the next while the board scrolls sideways, under the X display the views are tested on
// (run under xvfb-run with QT_QPA_PLATFORM=xcb).

#include "components/board/board_grid_model.h"
#include "globals/app_state.h"
#include "qml_module.h"
#include "testing/scrolling_view.h"

#include <benchmark/benchmark.h>

#include <QCoroTask>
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

// A board as a user's looks: efforts, deadlines, notes and stars, and on some tiles tags (up
// to five, so some show "+2"), a postponed work-on date and a linked goal.
QList<Node> boardOf(int count, const QStringList &tagIds = {})
{
    const QDateTime now = QDateTime::currentDateTime();
    const QList<qint64> estimates = {5, 10, 15, 30, 45, 60, 90, 120, 240, 480};
    QList<Node> nodes;
    for (int i = 0; i < count; ++i) {
        Node node;
        node.id = u"node-"_s + QString::number(i);
        node.title = u"Task %1 with a title long enough to wrap"_s.arg(i);
        node.kind = u"task"_s;
        node.facets = {u"task"_s};
        node.estimateMin = estimates[i % estimates.size()];
        if (i % 3 == 0)
            node.deadline = now.addDays(i % 20 - 5);
        if (i % 4 == 0)
            node.body = u"Some notes on the task\n- first\n- second"_s;
        node.stars = i % 4;
        if (!tagIds.isEmpty() && i % 3 == 1)
            node.tagIds = tagIds.mid(0, 1 + i % 5);
        if (i % 5 == 0) {
            node.dueDate = now.addDays(i % 7 - 3);
            node.deferCount = i % 4;
        }
        if (i % 50 == 0) {
            node.kind = u"goal"_s;
            node.facets = {u"goal"_s};
        } else if (i % 7 == 0) {
            node.goalId = u"node-"_s + QString::number(i / 50 * 50);
        }
        node.createdAt = now;
        node.updatedAt = now;
        node.touchedAt = now;
        nodes << node;
    }
    return nodes;
}

// The board grid in a window, scrolled sideways one step per frame.
class ScrollingBoard {
public:
    explicit ScrollingBoard(int tiles)
    {
        QStringList tagIds;
        for (const QString &name : {u"home"_s, u"errands"_s, u"deep work"_s, u"calls"_s, u"reading"_s}) {
            const std::optional<Tag> tag = QCoro::waitFor(_state.createTag(name, u"star"_s));
            if (tag)
                tagIds << tag->id;
        }
        _state._nodes(boardOf(tiles, tagIds));
        _view.emplace("import QtQuick\nimport Kirt\nRectangle { color: Theme.page\n"
                      "BoardGrid { objectName: \"grid\"; anchors.fill: parent } }",
            u"boardFlick"_s, QSize(1400, 800), testing::ScrollingView::Axis::Horizontal, 60);
    }

    testing::ScrollingView &view() { return *_view; }
    int tileCount() const { return _view->root()->findChild<BoardGridModel *>(u"gridModel"_s)->tileCount(); }

private:
    AppState _state;
    std::optional<testing::ScrollingView> _view;
};

void BM_ScrollBoardFrame(benchmark::State &state)
{
    ScrollingBoard board(int(state.range(0)));
    board.view().measure(state);
    state.counters["tiles"] = board.tileCount();
}
BENCHMARK(BM_ScrollBoardFrame)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);

// The home page keeps the board in a stack of sections and may start on another one. The
// board of ten thousand nodes is created hidden (first frame: "hidden_ms", tiles made while
// hidden: "hidden_tiles"), then opened; the time measured is from the switch to the first
// frame that shows the board.
void BM_OpenHiddenBoard(benchmark::State &state)
{
    AppState appState;
    appState._nodes(boardOf(int(state.range(0))));
    QQmlEngine engine;
    registerQmlModule(engine);
    double hiddenMs = 0;
    int hiddenTiles = 0;
    int shownTiles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QQuickWindow window;
        window.resize(1400, 800);
        int frames = 0;
        QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&frames] { ++frames; });
        const auto waitFrame = [&] {
            const int target = frames + 1;
            while (frames < target) {
                window.update();
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            }
        };
        QElapsedTimer timer;
        timer.start();
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport QtQuick.Layouts\nimport Kirt\n"
                          "StackLayout { currentIndex: 1\n"
                          "BoardGrid { objectName: \"grid\" }\nItem { } }",
                          QUrl(u"qrc:/bench/Sections.qml"_s));
        std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem *>(component.create()));
        if (!root)
            qFatal("%s", qPrintable(component.errorString()));
        root->setParentItem(window.contentItem());
        root->setSize(QSizeF(1400, 800));
        window.show();
        waitFrame();
        hiddenMs = double(timer.nsecsElapsed()) / 1e6;
        auto *grid = root->findChild<BoardGridModel *>(u"gridModel"_s);
        hiddenTiles = grid->rowCount();
        state.ResumeTiming();
        root->setProperty("currentIndex", 0);
        waitFrame();
        state.PauseTiming();
        shownTiles = grid->rowCount();
        root.reset();
        state.ResumeTiming();
    }
    state.counters["hidden_ms"] = hiddenMs;
    state.counters["hidden_tiles"] = hiddenTiles;
    state.counters["shown_tiles"] = shownTiles;
}
BENCHMARK(BM_OpenHiddenBoard)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
} // namespace kirt
