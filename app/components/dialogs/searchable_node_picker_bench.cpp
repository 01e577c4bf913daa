// The node picker must keep up with typing over a large board: one keystroke filters the
// offered nodes and hands the list view its new rows (goal: under 5 ms over 10,000 nodes), and
// opening orders the nodes once. Run with QT_QPA_PLATFORM=offscreen.

#include "components/dialogs/searchable_node_picker_model.h"

#include <benchmark/benchmark.h>

#include <QStringList>

extern const bool kirtBenchmarkDrawsWindows = true;

namespace kirt {
namespace {

using namespace Qt::StringLiterals;

QList<Node> board(int count)
{
    const QStringList kinds {u"task"_s, u"goal"_s, u"note"_s, u"link"_s, u"file"_s};
    const QStringList words {u"Plan"_s, u"Review"_s, u"Call"_s, u"Write"_s, u"Budget"_s, u"Garden"_s, u"Invoice"_s,
        u"Sprint"_s, u"Design"_s, u"Report"_s, u"Zeta"_s, u"Alpha"_s};
    QList<Node> nodes;
    nodes.reserve(count);
    for (int i = 0; i < count; ++i) {
        Node node;
        node.id = u"n"_s + QString::number(i);
        node.kind = kinds[i % kinds.size()];
        node.facets = {node.kind};
        node.title = words[(i * 7) % words.size()] + u' ' + words[(i * 3 + 1) % words.size()] + u' ' + QString::number(i);
        if (i % 3 == 0)
            node.body = u"Notes on the "_s + words[i % words.size()] + u" meeting with the team, follow up next week."_s;
        nodes.append(node);
    }
    return nodes;
}

// The queries one user makes while typing, one per keystroke, then clearing the field.
const QStringList typed {u"r"_s, u"re"_s, u"rev"_s, u"revi"_s, u"review"_s, u"review "_s, u"review g"_s, u""_s};

void BM_NodePickerKeystroke(benchmark::State &state)
{
    SearchableNodePickerModel model;
    model.start(board(int(state.range(0))), [](const QString &) {}, u"Pick"_s, {});
    qsizetype shown = 0;
    qsizetype i = 0;
    for (auto _ : state) {
        model.setQuery(typed[i++ % typed.size()]);
        shown += model.rowCount();
    }
    state.counters["nodes"] = double(state.range(0));
    state.counters["shown_per_keystroke"] = benchmark::Counter(double(shown), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_NodePickerKeystroke)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_NodePickerOpenOrder(benchmark::State &state)
{
    const QList<Node> nodes = board(int(state.range(0)));
    for (auto _ : state) {
        const QList<NodePickerEntry> entries = nodePickerEntries(nodes);
        benchmark::DoNotOptimize(entries);
    }
}
BENCHMARK(BM_NodePickerOpenOrder)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kirt
