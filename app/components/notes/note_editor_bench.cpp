// A long note must stay quick to edit: every change notification converts the document to
// Markdown and compares it with the last one (goal: under 10 ms on a 5,000-line note with 20
// images), and a keystroke must reach the screen in the next frames (run under xvfb-run with
// QT_QPA_PLATFORM=xcb).

#include "components/notes/formatted_note_editor_model.h"
#include "components/notes/note_document_controller.h"
#include "functions/note_markdown.h"
#include "functions/note_text_document.h"
#include "globals/app_state.h"
#include "models/note_document.h"
#include "qml_module.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

extern const bool kirtBenchmarkDrawsWindows = true;

namespace kirt {
namespace {

using namespace Qt::StringLiterals;

// Five thousand lines of every kind, with an image every 250 lines.
QString longNote()
{
    QStringList lines;
    for (int i = 0; i < 5000; ++i) {
        if (i % 250 == 0)
            lines << u"![chart %1.png](kirt-file://ws/note/chart-%1.png)"_s.arg(i);
        else if (i % 50 == 0)
            lines << u"## Section %1"_s.arg(i);
        else if (i % 7 == 0)
            lines << u"- [ ] follow up on item %1 with **the team**"_s.arg(i);
        else if (i % 5 == 0)
            lines << u"* point %1 with a [link](https://example.org/%1)"_s.arg(i);
        else
            lines << u"Line %1 of the note with _some_ words and `code` in it."_s.arg(i);
    }
    return lines.join(u"\n\n"_s);
}

// One change notification after a keystroke: a character typed into (and, every other time,
// taken out of) a line in the middle of the note, then the Markdown made and compared with the
// last one. The conversion keeps what it made of unchanged lines.
void BM_ChangeNotificationOnALongNote(benchmark::State &bench)
{
    QTextDocument document;
    NoteDocumentController controller(&document, longNote());
    QString last = controller.markdown();
    const QTextBlock middle = document.findBlockByNumber(document.blockCount() / 2 + 1);
    bool typed = false;
    for (auto _ : bench) {
        QTextCursor cursor(&document);
        cursor.setPosition(middle.position() + 4);
        if (typed)
            cursor.deleteChar();
        else
            cursor.insertText(u"a"_s);
        typed = !typed;
        const QString now = controller.markdown();
        benchmark::DoNotOptimize(now == last);
        last = now;
    }
    bench.counters["blocks"] = document.blockCount();
}
BENCHMARK(BM_ChangeNotificationOnALongNote)->Unit(benchmark::kMillisecond);

// The same note converted as a whole, block by block from nothing: what every notification
// cost before the conversion kept anything, and what the first one after opening still costs.
void BM_WholeConversionOfALongNote(benchmark::State &bench)
{
    QTextDocument document;
    NoteDocumentController controller(&document, longNote());
    const QString last = controller.markdown();
    for (auto _ : bench) {
        const QString now = noteMarkdownFromDocument(noteDocumentFromTextDocument(document));
        benchmark::DoNotOptimize(now == last);
    }
    bench.counters["blocks"] = document.blockCount();
}
BENCHMARK(BM_WholeConversionOfALongNote)->Unit(benchmark::kMillisecond);

// The editor in a window, with one key typed per iteration until the window has drawn it.
class TypingEditor {
public:
    TypingEditor()
    {
        registerQmlModule(_engine);
        QQmlComponent component(&_engine);
        component.setData("import QtQuick\nimport Kirt\nRectangle { color: Theme.page\n"
                          "FormattedNoteEditor { objectName: \"editor\"; anchors.fill: parent; noteId: \"n\" } }",
                          QUrl(u"qrc:/bench/Editor.qml"_s));
        _root.reset(qobject_cast<QQuickItem *>(component.create()));
        if (!_root)
            qFatal("%s", qPrintable(component.errorString()));
        _root->findChild<QObject *>(u"editor"_s)->setProperty("markdown", longNote());
        _window.resize(1000, 800);
        _root->setParentItem(_window.contentItem());
        _root->setSize(QSizeF(1000, 800));
        _window.show();
        QObject::connect(&_window, &QQuickWindow::frameSwapped, &_window, [this] { ++_frames; });
        _edit = _root->findChild<QQuickItem *>(u"noteDocument"_s);
        _edit->forceActiveFocus();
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
    QQuickItem *_edit = nullptr;
    int _frames = 0;
};

void BM_KeystrokeToFrameOnALongNote(benchmark::State &bench)
{
    AppState::of();
    TypingEditor editor;
    for (auto _ : bench)
        editor.type();
}
BENCHMARK(BM_KeystrokeToFrameOnALongNote)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
} // namespace kirt
