// A long description must stay quick to type in: one keystroke restyles the text (goal: under
// 5 ms on 20,000 characters).

#include "functions/markdown_live_style.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTextCursor>
#include <QTextDocument>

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

const MarkdownLivePalette palette {.text = Qt::black, .muted = Qt::gray, .note = Qt::darkYellow, .accent = Qt::blue,
    .baseFontSize = 13};

void BM_RestyleAfterOneKeystroke(benchmark::State &bench)
{
    QTextDocument document;
    // A document restyles on a change only once it has a layout, as every shown one has; the
    // layout's own work on the changed line is part of the keystroke.
    document.documentLayout();
    document.setPlainText(longDescription());
    MarkdownLiveHighlighter highlighter(&document, palette, 1);
    // The first pass over the whole document runs on the next turn of the event loop.
    QCoreApplication::processEvents();
    const int middle = int(document.characterCount() / 2);
    bool insert = true;
    for (auto _ : bench) {
        // Typing and deleting in turn keeps the text at its length.
        QTextCursor cursor(&document);
        cursor.setPosition(middle);
        if (insert)
            cursor.insertText(u"*"_s);
        else
            cursor.deleteChar();
        insert = !insert;
    }
    bench.counters["chars"] = double(document.characterCount());
}
BENCHMARK(BM_RestyleAfterOneKeystroke)->Unit(benchmark::kMicrosecond);

// The whole text styled at once, as when the field is first shown or the theme changes.
void BM_StyleTheWholeText(benchmark::State &bench)
{
    const QString text = longDescription();
    for (auto _ : bench)
        benchmark::DoNotOptimize(buildMarkdownLiveSpans(text, palette));
    bench.counters["chars"] = double(text.size());
}
BENCHMARK(BM_StyleTheWholeText)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kirt
