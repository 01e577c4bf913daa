// A keystroke in a long description reaches the screen within a frame (goal: under 16 ms on
// 20,000 characters; run under xvfb-run with QT_QPA_PLATFORM=xcb).

#include "globals/app_state.h"
#include "qml_module.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

extern const bool kirtBenchmarkDrawsWindows = true;

namespace kirt {
namespace {

using namespace Qt::StringLiterals;

// About 20,000 characters of every kind of line a description holds.
QString longDescription()
{
    QStringList lines;
    qsizetype size = 0;
    for (int i = 0; size < 20000; ++i) {
        QString line;
        if (i % 40 == 0)
            line = u"## Section %1"_s.arg(i);
        else if (i % 9 == 0)
            line = u"- [ ] follow up on item %1 with **the team**"_s.arg(i);
        else if (i % 7 == 0)
            line = u"* point %1 with a [link](https://example.org/%1) and <u>underline</u>"_s.arg(i);
        else if (i % 5 == 0)
            line = u"> a quote %1 with *some* words"_s.arg(i);
        else
            line = u"Line %1 of the description with some words and `code` in it."_s.arg(i);
        size += line.size() + 1;
        lines << line;
    }
    return lines.join(u'\n');
}

// The detail panel's description field in a window, editing, with one key typed per iteration
// until the window has drawn it.
class TypingDescription {
public:
    // The field, or with bare set, a plain text editor of Qt holding a few words in the same
    // window: the floor that the display and the scene graph alone give a keystroke.
    explicit TypingDescription(bool bare = false)
    {
        registerQmlModule(_engine);
        QQmlComponent component(&_engine);
        if (bare) {
            component.setData("import QtQuick\nRectangle { color: \"white\"\n"
                              "TextEdit { objectName: \"field\"; width: 420; text: \"A few words\"; focus: true } }",
                              QUrl(u"qrc:/bench/Bare.qml"_s));
        } else {
            component.setData("import QtQuick\nimport Kirt\nRectangle { color: Theme.page\n"
                              "RichDescriptionField { objectName: \"field\"; width: 420; sourceKey: \"n\" } }",
                              QUrl(u"qrc:/bench/Description.qml"_s));
        }
        _root.reset(qobject_cast<QQuickItem *>(component.create()));
        if (!_root)
            qFatal("%s", qPrintable(component.errorString()));
        QObject *field = _root->findChild<QObject *>(u"field"_s);
        if (!bare)
            field->setProperty("value", longDescription());
        _window.resize(440, 800);
        _root->setParentItem(_window.contentItem());
        _root->setSize(QSizeF(440, 800));
        _window.show();
        QObject::connect(&_window, &QQuickWindow::frameSwapped, &_window, [this] { ++_frames; });
        if (bare)
            qobject_cast<QQuickItem *>(field)->forceActiveFocus();
        else
            QMetaObject::invokeMethod(field->property("model").value<QObject *>(), "beginEditing");
        waitFrames(3);
    }
    // Puts the caret at `position` of the text, as a click there would.
    void placeCaret(int position)
    {
        QQuickItem *area = _root->findChild<QQuickItem *>(u"descriptionTextArea"_s);
        QMetaObject::invokeMethod(area, "select", Q_ARG(int, position), Q_ARG(int, position));
        waitFrames(2);
    }
    void waitFrames(int count)
    {
        const int target = _frames + count;
        while (_frames < target) {
            _window.update();
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        }
    }
    void type()
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, u"a"_s);
        QCoreApplication::sendEvent(&_window, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, u"a"_s);
        QCoreApplication::sendEvent(&_window, &release);
        waitFrames(1);
    }

private:
    QQmlEngine _engine;
    QQuickWindow _window;
    std::unique_ptr<QQuickItem> _root;
    int _frames = 0;
};

void BM_KeystrokeToFrameInALongDescription(benchmark::State &bench)
{
    AppState::of();
    TypingDescription field;
    for (auto _ : bench)
        field.type();
}
BENCHMARK(BM_KeystrokeToFrameInALongDescription)->Unit(benchmark::kMillisecond)->Iterations(30);

// The same with the caret in the lines on screen (the text starts at the top of the window), so
// that every keystroke changes what is drawn.
void BM_KeystrokeToFrameInSightInALongDescription(benchmark::State &bench)
{
    AppState::of();
    TypingDescription field;
    field.placeCaret(600);
    for (auto _ : bench)
        field.type();
}
BENCHMARK(BM_KeystrokeToFrameInSightInALongDescription)->Unit(benchmark::kMillisecond)->Iterations(30);

// The same keystroke into a bare text editor: what any keystroke costs on this display.
void BM_KeystrokeToFrameFloor(benchmark::State &bench)
{
    TypingDescription field(true);
    for (auto _ : bench)
        field.type();
}
BENCHMARK(BM_KeystrokeToFrameFloor)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
} // namespace kirt
