// One keystroke in the quick capture window on a long line over a large board: the line is read
// again, the suggestions for its last word are found, and the colouring reads and colours it.
#include "quick_capture_model.h"
#include "quick_capture_text_controller.h"

#include "globals/app_state.h"
#include "models/node.h"
#include "models/project.h"
#include "models/tag.h"

#include <QCoroTask>

#include <benchmark/benchmark.h>

using namespace kirt;
using namespace Qt::StringLiterals;

namespace {

// 500 projects, 1,000 tags and 300 open goals, with the words of the line among them.
void fillBoard(AppState &state)
{
    QList<Project> projects;
    for (int i = 0; i < 500; ++i) {
        Project p;
        p.id = u"p%1"_s.arg(i);
        p.name = i == 0 ? u"Haus"_s : u"Projekt %1"_s.arg(i);
        p.color = u"#22AA55"_s;
        projects.append(p);
    }
    QList<Tag> tags;
    for (int i = 0; i < 1000; ++i) {
        Tag t;
        t.id = u"t%1"_s.arg(i);
        t.name = i == 0 ? u"urgent"_s : u"Tag %1"_s.arg(i);
        tags.append(t);
    }
    QList<Node> nodes;
    const QDateTime now(QDate(2026, 5, 4), QTime(9, 0));
    for (int i = 0; i < 300; ++i) {
        Node g;
        g.id = u"g%1"_s.arg(i);
        g.title = i == 0 ? u"Umzug"_s : u"Ziel %1"_s.arg(i);
        g.kind = u"goal"_s;
        g.facets = {g.kind};
        g.createdAt = g.updatedAt = g.touchedAt = now;
        nodes.append(g);
    }
    for (const Project &p : std::as_const(projects))
        QCoro::waitFor(state.addProject(p));
    for (const Tag &t : std::as_const(tags))
        QCoro::waitFor(state.createTag(t.name));
    state._nodes(nodes);
}

// A 200-character line of title words and every kind of shorthand, its last word a half-typed
// project that matches many (so suggestions are found too).
QString line()
{
    QString text = u"Bericht für das Quartal schreiben und mit Anna abstimmen /haus #urgent +umzug 90m morgen "
                   "bis fr !! #neu Entwurf prüfen, Zahlen nachtragen, Folien bauen und verschicken @5.3 /Projekt"_s;
    while (text.size() < 200)
        text.prepend(u"x"_s);
    return text.right(200);
}

void BM_QuickCaptureKeystroke(benchmark::State &bench)
{
    AppState &state = *AppState::of();
    fillBoard(state);
    QuickCaptureModel model;
    model.setState(&state);
    model.start(std::optional<Node>());
    QuickCaptureTextController colouring;
    colouring.setState(&state);
    const QString full = line();
    const QString shorter = full.left(full.size() - 1);
    bool odd = false;
    for (auto _ : bench) {
        // Typing and deleting the last character in turn: every round is a real change.
        const QString &text = odd ? shorter : full;
        odd = !odd;
        model.setText(text);
        benchmark::DoNotOptimize(model.projectMatches().size());
        benchmark::DoNotOptimize(colouring.coloredSpans(text));
    }
    if (model.projectMatches().size() != QuickCaptureModel::maxSuggestions)
        bench.SkipWithError("the line's last word should offer six projects");
}

} // namespace

BENCHMARK(BM_QuickCaptureKeystroke)->Unit(benchmark::kMicrosecond);
