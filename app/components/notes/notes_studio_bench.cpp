// The notes section derives its folder list, counts and visible notes on every change of the
// state and every keystroke of the search: for ten thousand notes in two hundred folders that
// must stay well under a frame. The second benchmark scrolls the list of ten thousand
// cards under the X display the views are tested on (run under xvfb-run with
// QT_QPA_PLATFORM=xcb) and times each frame.

#include "components/notes/notes_studio_model.h"
#include "components/notes/notes_studio_source.h"
#include "components/notes/notes_studio_values.h"
#include "globals/app_state.h"
#include "testing/scrolling_view.h"

#include <benchmark/benchmark.h>

#include <QDateTime>

extern const bool kirtBenchmarkDrawsWindows = true;

namespace kirt {
namespace {

using namespace Qt::StringLiterals;

// Notes as a long-time user keeps them: a title, a few Markdown paragraphs with a heading and a
// list, spread over the folders (every tenth without one), and some tasks between them.
QList<Node> notesOf(int count, int folders)
{
    const QDateTime now = QDateTime::currentDateTime();
    QList<Node> nodes;
    for (int i = 0; i < count; ++i) {
        Node node;
        node.id = u"note-"_s + QString::number(i);
        node.title = u"Meeting notes %1: Roadmap and Hiring"_s.arg(i);
        node.kind = u"note"_s;
        node.facets = {u"note"_s};
        node.body = u"# Agenda %1\n\nWe talked about the **quarterly** plan, the budget and the next release.\n\n"
                    "- Review the open positions\n- Send the summary to the team\n- Book the room for Friday"_s.arg(i);
        if (i % 10 != 0)
            node.area = u"Folder "_s + QString::number(i % folders);
        node.createdAt = now;
        node.updatedAt = now.addSecs(-i * 60);
        node.touchedAt = now;
        nodes << node;
        if (i % 20 == 0) {
            Node task = node;
            task.id = u"task-"_s + QString::number(i);
            task.kind = u"task"_s;
            task.facets = {u"task"_s};
            task.area.reset();
            nodes << task;
        }
    }
    return nodes;
}

// What a rebuild of the section does on a new search or folder choice, or on a state change that
// leaves the nodes and folders alone: the notes, folders and counts kept from the state, then
// the filter for the folder and search text of the case.
void BM_DeriveNotesStudio(benchmark::State &state, const QString &folder, const QString &search)
{
    AppState appState;
    appState._nodes(notesOf(int(state.range(0)), int(state.range(1))));
    NotesStudioSource source;
    qsizetype visible = 0;
    qsizetype folders = 0;
    for (auto _ : state) {
        source.refresh(appState);
        const NotesStudioDerived derived = source.derive(folder, search);
        benchmark::DoNotOptimize(derived.counts.size());
        visible = derived.visible.size();
        folders = source.folders().size();
    }
    state.counters["visible"] = double(visible);
    state.counters["folders"] = double(folders);
}
BENCHMARK_CAPTURE(BM_DeriveNotesStudio, all_no_search, u"all"_s, u""_s)->Args({10000, 200})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DeriveNotesStudio, all_search_hit, u"all"_s, u"friday"_s)->Args({10000, 200})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DeriveNotesStudio, all_search_miss, u"all"_s, u"zebra crossing"_s)->Args({10000, 200})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DeriveNotesStudio, folder_search, u"Folder 17"_s, u"agenda 1"_s)->Args({10000, 200})->Unit(benchmark::kMillisecond);

// The same after a change of the nodes: everything collected from the state again.
void BM_DeriveNotesStudioAfterANodeChange(benchmark::State &state, const QString &folder, const QString &search)
{
    AppState appState;
    appState._nodes(notesOf(int(state.range(0)), int(state.range(1))));
    qsizetype visible = 0;
    for (auto _ : state) {
        NotesStudioSource source;
        source.refresh(appState);
        const NotesStudioDerived derived = source.derive(folder, search);
        visible = derived.visible.size();
    }
    state.counters["visible"] = double(visible);
}
BENCHMARK_CAPTURE(BM_DeriveNotesStudioAfterANodeChange, all_no_search, u"all"_s, u""_s)->Args({10000, 200})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DeriveNotesStudioAfterANodeChange, all_search_miss, u"all"_s, u"zebra crossing"_s)->Args({10000, 200})->Unit(benchmark::kMillisecond);

// The whole rebuild of the section's model, with its card list, on a state change.
void BM_RebuildNotesStudioModel(benchmark::State &state)
{
    AppState appState;
    appState._nodes(notesOf(int(state.range(0)), int(state.range(1))));
    NotesStudioModel model;
    model.setState(&appState);
    model.setSectionWidth(1400);
    int flip = 0;
    for (auto _ : state)
        model.setSearchQuery((++flip % 2) ? u"agenda"_s : u"agend"_s);
    state.counters["cards"] = double(model.cardList().rowCount());
}
BENCHMARK(BM_RebuildNotesStudioModel)->Args({10000, 200})->Unit(benchmark::kMillisecond);

// Scrolling the list of ten thousand cards, one step of 60 px per frame.
void BM_ScrollNoteCardsFrame(benchmark::State &state)
{
    AppState appState;
    appState._nodes(notesOf(int(state.range(0)), 200));
    testing::ScrollingView view("import QtQuick\nimport Kirt\nRectangle { color: Theme.page\n"
                                "NotesStudioSection { anchors.fill: parent } }",
        u"noteCards"_s, QSize(1400, 800), testing::ScrollingView::Axis::Vertical, 60);
    view.measure(state);
    state.counters["cards"] = double(appState.allNotes().size());
}
BENCHMARK(BM_ScrollNoteCardsFrame)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace
} // namespace kirt
