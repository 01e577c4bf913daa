#pragma once

#include "qml_module.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <memory>

// A view of the app's module in a shown window, scrolled one step per frame: what the scroll
// benchmarks of long views measure, under the X display the views are tested on.
namespace kirt::testing {

class ScrollingView {
public:
    enum class Axis { Horizontal, Vertical };

    // `qml` is the window's content, `flickName` the objectName of the flickable inside it, and
    // each step moves it by `stepPx` along `axis`, back to the start at the end.
    ScrollingView(const QByteArray &qml, const QString &flickName, QSize size, Axis axis, double stepPx) :
        _axis(axis), _stepPx(stepPx)
    {
        registerQmlModule(_engine);
        QQmlComponent component(&_engine);
        component.setData(qml, QUrl(QStringLiteral("qrc:/bench/View.qml")));
        _root.reset(qobject_cast<QQuickItem *>(component.create()));
        if (!_root)
            qFatal("%s", qPrintable(component.errorString()));
        _window.resize(size);
        _root->setParentItem(_window.contentItem());
        _root->setSize(QSizeF(size));
        _window.show();
        QObject::connect(&_window, &QQuickWindow::frameSwapped, &_window, [this] { ++_frames; });
        _flick = _root->findChild<QQuickItem *>(flickName);
        if (!_flick)
            qFatal("no flickable named %s", qPrintable(flickName));
        waitFrames(3);
    }

    QQuickItem *root() const { return _root.get(); }

    void waitFrames(int count)
    {
        const int target = _frames + count;
        while (_frames < target) {
            // A still window draws no frame of its own accord.
            _window.update();
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
    }

    // Scrolls one step and waits until the window has drawn it.
    void step()
    {
        const bool across = _axis == Axis::Horizontal;
        const double end = _flick->property(across ? "contentWidth" : "contentHeight").toDouble()
            - (across ? _flick->width() : _flick->height());
        _at = _at + _stepPx > end ? 0 : _at + _stepPx;
        _flick->setProperty(across ? "contentX" : "contentY", _at);
        _window.update();
        waitFrames(1);
    }

    // Times each step as one iteration and reports the slowest frame as "worst_ms".
    void measure(benchmark::State &state)
    {
        double worst = 0;
        for (auto _ : state) {
            QElapsedTimer timer;
            timer.start();
            step();
            const double seconds = double(timer.nsecsElapsed()) / 1e9;
            worst = std::max(worst, seconds);
            state.SetIterationTime(seconds);
        }
        state.counters["worst_ms"] = worst * 1000;
    }

private:
    Axis _axis;
    double _stepPx;
    QQmlEngine _engine;
    QQuickWindow _window;
    std::unique_ptr<QQuickItem> _root;
    QQuickItem *_flick = nullptr;
    int _frames = 0;
    double _at = 0;
};

} // namespace kirt::testing
