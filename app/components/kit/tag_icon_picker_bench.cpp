// The tag icon picker must open without a visible wait and keep up with typing: the time from
// creating the picker to its first drawn frame (run under xvfb-run with QT_QPA_PLATFORM=xcb),
// and one search over the whole catalogue per keystroke (goal: under 2 ms).

#include "components/kit/tag_icon_search.h"
#include "qml_module.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

extern const bool kirtBenchmarkDrawsWindows = true;

namespace kirt {
namespace {

using namespace Qt::StringLiterals;

void BM_SearchTagIconsPerKeystroke(benchmark::State &state)
{
    // The queries a user makes while typing two words, one per keystroke.
    const QStringList typed {u"h"_s, u"ho"_s, u"hou"_s, u"hous"_s, u"house"_s, u"house "_s, u"house p"_s, u"house pl"_s};
    KirtIcons::catalogue();
    qsizetype found = 0;
    qsizetype i = 0;
    for (auto _ : state) {
        const QStringList names = searchTagIcons(typed[i++ % typed.size()]);
        found += names.size();
        benchmark::DoNotOptimize(names);
    }
    state.counters["entries"] = double(KirtIcons::catalogue().size());
    state.counters["found_per_search"] = benchmark::Counter(double(found), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SearchTagIconsPerKeystroke)->Unit(benchmark::kMicrosecond);

void BM_OpenIconPickerToFirstFrame(benchmark::State &state)
{
    QQmlEngine engine;
    registerQmlModule(engine);
    QQuickWindow window;
    window.resize(420, 420);
    window.show();
    int frames = 0;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&frames] { ++frames; });
    const auto waitFrame = [&] {
        const int target = frames + 1;
        while (frames < target) {
            window.update();
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
    };
    waitFrame();
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Kirt\nRectangle { color: Theme.card\n"
                      "UiTagIconPicker { x: 16; y: 16; width: 352; selectedName: \"star\" } }",
                      QUrl(u"qrc:/bench/IconPicker.qml"_s));
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem *>(component.create()));
        if (!root)
            qFatal("%s", qPrintable(component.errorString()));
        root->setParentItem(window.contentItem());
        root->setSize(QSizeF(420, 420));
        waitFrame();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        root.reset();
        waitFrame();
    }
}
BENCHMARK(BM_OpenIconPickerToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
} // namespace kirt
