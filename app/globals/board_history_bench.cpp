// Undo and redo on a board of 10,000 nodes: recording a step after an edit, stepping back and
// forward with the difference to write, and applying the restored list to the state. Each
// should stay within one frame's budget; the history of 20 edited steps should cost a few MB
// beyond the board itself, not 20 boards.
#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "globals/board_history.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <optional>

#include <malloc.h>
#include <unistd.h>

using namespace kirt;
using namespace Qt::StringLiterals;

namespace {

constexpr int kNodes = 10000;

QList<Node> makeBoard()
{
    const QDateTime now = QDateTime::currentDateTime();
    QList<Node> nodes;
    nodes.reserve(kNodes);
    for (int i = 0; i < kNodes; ++i) {
        Node node;
        node.id = u"node-%1"_s.arg(i);
        node.title = u"Work item %1 about topic %2"_s.arg(i).arg(i % 97);
        node.body = u"Some words that describe item %1 in a little more detail."_s.arg(i);
        node.kind = i % 11 == 0 ? u"note"_s : u"task"_s;
        node.facets = {node.kind};
        node.createdAt = now.addDays(-(i % 90));
        node.updatedAt = node.createdAt;
        node.touchedAt = node.createdAt;
        node.sortOrder = i % 13;
        node.status = i % 9 == 0 ? u"done"_s : u"open"_s;
        node.estimateMin = 5 + i % 120;
        node.projectId = u"project-%1"_s.arg(i % 12);
        node.tagIds = {u"tag-%1"_s.arg(i % 17)};
        if (i >= 1500)
            node.parentId = u"node-%1"_s.arg(i % 1500);
        nodes.append(node);
    }
    return nodes;
}

// The resident memory of this process in bytes.
qint64 residentBytes()
{
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// One edit as the state makes it: a new list in which one record differs.
QList<Node> edited(const QList<Node> &nodes, int step)
{
    QList<Node> next = nodes;
    Node &node = next[(step * 389) % kNodes];
    node.title = u"Edited in step %1"_s.arg(step);
    node.updatedAt = node.updatedAt.addSecs(1);
    return next;
}

void BM_RecordAfterAnEdit(benchmark::State &state)
{
    const QDateTime start = QDateTime::currentDateTime();
    QList<Node> nodes = makeBoard();
    BoardHistory history;
    // Large blocks are mapped on their own, as the app has them: otherwise the C library raises
    // its threshold after the first board copy is freed, and the freed copies stay resident.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    const qint64 before = residentBytes();
    int step = 0;
    for (; step < BoardHistory::capacity; ++step) {
        history.record(nodes, {}, true, start.addSecs(step));
        history.noteReplacing(nodes);
        nodes = edited(nodes, step);
    }
    const qint64 after = residentBytes();
    // The record and the note that the list is replaced, which keeps the step before whole.
    for (auto _ : state) {
        history.record(nodes, {}, true, start.addSecs(++step));
        state.PauseTiming();
        QList<Node> next = edited(nodes, step);
        state.ResumeTiming();
        history.noteReplacing(nodes);
        state.PauseTiming();
        nodes = std::move(next);
        state.ResumeTiming();
    }
    state.counters["history_MB_for_20_steps"] = double(after - before) / (1024.0 * 1024.0);
    state.counters["distinct_records"] = double(history.distinctRecordCount());
}
BENCHMARK(BM_RecordAfterAnEdit)->Unit(benchmark::kMillisecond);

void BM_UndoThenRedoWithTheirDifferences(benchmark::State &state)
{
    const QDateTime start = QDateTime::currentDateTime();
    QList<Node> nodes = makeBoard();
    BoardHistory history;
    for (int step = 0; step < BoardHistory::capacity; ++step) {
        history.record(nodes, {}, true, start.addSecs(step));
        history.noteReplacing(nodes);
        nodes = edited(nodes, step);
    }
    qsizetype written = 0;
    // The owner puts each step in place, where it lies or as a new list.
    const auto apply = [&](BoardHistory::Step &step) {
        if (!step.patch) {
            nodes = std::move(step.snapshot.nodes);
            return;
        }
        for (auto &[at, node] : *step.patch)
            nodes[at] = std::move(node);
    };
    for (auto _ : state) {
        std::optional<BoardHistory::Step> back = history.back(nodes, {});
        apply(*back);
        std::optional<BoardHistory::Step> forward = history.forward(nodes, {});
        apply(*forward);
        written += back->diff.upserts.size() + forward->diff.upserts.size();
        benchmark::DoNotOptimize(nodes);
    }
    state.counters["rows_per_step"] = double(written) / double(2 * state.iterations());
}
BENCHMARK(BM_UndoThenRedoWithTheirDifferences)->Unit(benchmark::kMillisecond);

// The same edit made where the node lies, with the history told its place, as the state
// changes nodes now: a record and a step touch only that record.
void editInPlace(QList<Node> &nodes, BoardHistory &history, int step)
{
    const qsizetype at = (step * 389) % kNodes;
    history.noteChangingAt(nodes, {at});
    nodes[at].title = u"Edited in step %1"_s.arg(step);
    nodes[at].updatedAt = nodes[at].updatedAt.addSecs(1);
}

void BM_RecordAfterAToldEdit(benchmark::State &state)
{
    const QDateTime start = QDateTime::currentDateTime();
    QList<Node> nodes = makeBoard();
    BoardHistory history;
    int step = 0;
    for (; step < BoardHistory::capacity; ++step) {
        history.record(nodes, {}, true, start.addSecs(step));
        editInPlace(nodes, history, step);
    }
    for (auto _ : state) {
        state.PauseTiming();
        editInPlace(nodes, history, step);
        state.ResumeTiming();
        history.record(nodes, {}, true, start.addSecs(++step));
    }
    state.counters["distinct_records"] = double(history.distinctRecordCount());
}
BENCHMARK(BM_RecordAfterAToldEdit)->Unit(benchmark::kMillisecond);

void BM_UndoThenRedoOfToldEdits(benchmark::State &state)
{
    const QDateTime start = QDateTime::currentDateTime();
    QList<Node> nodes = makeBoard();
    BoardHistory history;
    for (int step = 0; step < BoardHistory::capacity; ++step) {
        history.record(nodes, {}, true, start.addSecs(step));
        editInPlace(nodes, history, step);
    }
    qsizetype written = 0;
    const auto apply = [&](BoardHistory::Step &step) {
        for (auto &[at, node] : *step.patch)
            nodes[at] = std::move(node);
        written += step.diff.upserts.size();
    };
    for (auto _ : state) {
        std::optional<BoardHistory::Step> back = history.back(nodes, {});
        apply(*back);
        std::optional<BoardHistory::Step> forward = history.forward(nodes, {});
        apply(*forward);
        benchmark::DoNotOptimize(nodes);
    }
    state.counters["rows_per_step"] = double(written) / double(2 * state.iterations());
}
BENCHMARK(BM_UndoThenRedoOfToldEdits)->Unit(benchmark::kMillisecond);

// The first record after the board loaded and the first edit told by its place: the history
// holds nothing of the load, so neither copies the board.
void BM_FirstRecordAfterALoad(benchmark::State &state)
{
    const QDateTime start = QDateTime::currentDateTime();
    QList<Node> nodes = makeBoard();
    std::optional<BoardHistory> history;
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        history.reset();
        history.emplace();
        state.ResumeTiming();
        history->record(nodes, {}, true, start.addSecs(++step));
        editInPlace(nodes, *history, step);
    }
    state.counters["distinct_records"] = double(history->distinctRecordCount());
}
BENCHMARK(BM_FirstRecordAfterALoad)->Unit(benchmark::kMillisecond);

// The state's own part of a step: the restored list assigned (placeholders checked, derived
// caches dropped, the selection followed) and the board ranked again for the views.
void BM_ApplyARestoredListToTheState(benchmark::State &state)
{
    AppMessenger messenger;
    AppState appState({.messenger = &messenger});
    QList<Node> nodes = makeBoard();
    appState._nodes(nodes);
    appState.selectNode(nodes.at(42));
    const QList<Node> other = edited(nodes, 1);
    bool flip = false;
    for (auto _ : state) {
        appState._nodes(flip ? nodes : other);
        flip = !flip;
        benchmark::DoNotOptimize(appState.rankedRootNodes().size());
    }
}
BENCHMARK(BM_ApplyARestoredListToTheState)->Unit(benchmark::kMillisecond);

} // namespace
