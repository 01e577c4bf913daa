// Reads imported files and stored notes of growing size up to about a megabyte: the cost per
// byte must stay flat (Google Benchmark fits the complexity; "bytes_per_second" should not fall
// as the input grows), for ordinary content and for markers that are never closed.
#include "functions/export_file.h"
#include "functions/import_file.h"
#include "functions/note_markdown.h"
#include "models/note_document.h"
#include "testing/repeated_text.h"

#include <benchmark/benchmark.h>

using namespace kirt;
using namespace Qt::StringLiterals;

namespace {

const QDateTime kNow(QDate(2025, 3, 1), QTime(9, 0), Qt::LocalTime);

// A semicolon table of the given number of rows, about a hundred bytes each, with quoted cells,
// dates and line breaks inside cells: ten thousand rows make about a megabyte.
QString makeTable(qsizetype rows)
{
    QString text = u"\uFEFFTitle;Notes;Due Date;Status;Minutes;Tags\r\n"_s;
    text.reserve(rows * 110);
    for (qsizetype i = 0; i < rows; ++i)
        text
            += u"Task %1 with a title;\"Notes; with a delimiter\nand \"\"quotes\"\"\";%2.03.2025;%3;%4;home, work\r\n"_s
                   .arg(i)
                   .arg(1 + i % 28)
                   .arg(i % 4 == 0 ? u"done"_s : u"open"_s)
                   .arg(15 + i % 100);
    return text;
}

// One stretch of a stored note with every kind of line the editor writes.
const QString kNoteBlock = u"# Heading\n\nA paragraph with **bold**, _italic_, ~~gone~~, `code` and a "_s
                           u"[link](https://example.org/page) in it.\n\n* first item\n  * nested item\n"_s
                           u"1. numbered\n- [X] done step\n- [ ] open step\n\n> a quoted line\n\n"_s
                           u"```\nlet x = *1*;\n```\n\n![chart](kirt-file://ws/node/chart.png)\n\n---\n\n"_s;
// Openers that are never closed, all on one line.
const QString kUnclosed = u"**a *b [c ~~d `e <u>f __g _h ![i "_s;

void setSize(benchmark::State &state, qsizetype bytes)
{
    state.SetComplexityN(bytes);
    state.SetBytesProcessed(qint64(state.iterations()) * bytes);
}

void BM_ImportCsvRows(benchmark::State &state)
{
    const QString table = makeTable(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(parseImportFile(table, u"tasks.csv"_s, kNow, u"1"_s));
    setSize(state, table.toUtf8().size());
}

void BM_ImportOwnJson(benchmark::State &state)
{
    ExportWorkspace ws;
    ws.id = u"ws-1"_s;
    ws.name = u"Board"_s;
    const QDateTime base(QDate(2025, 1, 1), QTime(8, 0), Qt::UTC);
    for (qsizetype i = 0; i < state.range(0); ++i) {
        Node n;
        n.id = u"node-%1"_s.arg(i);
        n.title = u"Task number %1"_s.arg(i);
        n.kind = u"task"_s;
        n.facets = {n.kind};
        n.status = i % 4 == 0 ? u"done"_s : u"open"_s;
        n.dueDate = base.addDays(i % 60);
        n.parentId = i % 5 ? std::optional<QString>(u"node-%1"_s.arg(i / 5)) : std::nullopt;
        n.workspaceId = ws.id;
        n.createdAt = base.addSecs(i * 60);
        ws.items.append(n);
    }
    const QString file = buildKirtExportJson(kNow, u"workspace"_s, {ws});
    for (auto _ : state)
        benchmark::DoNotOptimize(parseImportFile(file, u"export.json"_s, kNow, u"1"_s));
    setSize(state, file.toUtf8().size());
}

void BM_ReadNote(benchmark::State &state, const QString &piece)
{
    const QString markdown = kirt::testing::repeatedText(piece, state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(noteDocumentFromMarkdown(markdown));
    setSize(state, markdown.toUtf8().size());
}

void BM_WriteNote(benchmark::State &state)
{
    const QString markdown = kirt::testing::repeatedText(kNoteBlock, state.range(0));
    const NoteDocument document = noteDocumentFromMarkdown(markdown);
    for (auto _ : state)
        benchmark::DoNotOptimize(noteMarkdownFromDocument(document));
    setSize(state, markdown.toUtf8().size());
}

} // namespace

BENCHMARK(BM_ImportCsvRows)
    ->RangeMultiplier(2)
    ->Range(1250, 10000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportOwnJson)
    ->RangeMultiplier(2)
    ->Range(1250, 10000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadNote, StoredNote, kNoteBlock)
    ->RangeMultiplier(4)
    ->Range(1 << 14, 1 << 20)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadNote, UnclosedMarkers, kUnclosed)
    ->RangeMultiplier(4)
    ->Range(1 << 14, 1 << 20)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteNote)
    ->RangeMultiplier(4)
    ->Range(1 << 14, 1 << 20)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
