// Reads typed lines of growing length: the cost per character must stay flat up to a line of
// ten thousand characters, whatever the mix of words (plain words, markers, a new tag per word).
#include "functions/quick_capture.h"
#include "models/node.h"
#include "models/project.h"
#include "models/tag.h"

#include <benchmark/benchmark.h>

using namespace kirt;
using namespace Qt::StringLiterals;

namespace {

// A line of about the given length, built from the words in turn; "%1" in a word becomes the
// word's number so that every word can be distinct.
QString makeLine(qsizetype length, const QStringList &words)
{
    QString line;
    line.reserve(length + 32);
    for (int i = 0; line.size() < length; ++i) {
        const QString &word = words[i % words.size()];
        line += (word.contains(u"%1") ? word.arg(i) : word) + u' ';
    }
    line.truncate(length);
    return line;
}

const QStringList kMixedWords {u"Bericht"_s, u"schreiben"_s, u"/haus"_s, u"#urgent"_s, u"+umzug"_s, u"90m"_s,
    u"morgen"_s, u"bis"_s, u"fr"_s, u"!!"_s, u"@5.3"_s, u"\\#kein"_s};
const QStringList kNewTagWords {u"#tag%1"_s};
const QStringList kPlainWords {u"w%1"_s};

void runQuickCapture(benchmark::State &state, const QStringList &words)
{
    QList<Project> projects;
    QList<Tag> tags;
    QList<Node> goals;
    for (int i = 0; i < 50; ++i) {
        Project p;
        p.id = u"p%1"_s.arg(i);
        p.name = i == 0 ? u"Haus"_s : u"Projekt %1"_s.arg(i);
        projects.append(p);
        Tag t;
        t.id = u"t%1"_s.arg(i);
        t.name = i == 0 ? u"urgent"_s : u"Tag %1"_s.arg(i);
        tags.append(t);
        Node g;
        g.id = u"g%1"_s.arg(i);
        g.title = i == 0 ? u"Umzug"_s : u"Ziel %1"_s.arg(i);
        goals.append(g);
    }
    const QString line = makeLine(state.range(0), words);
    for (auto _ : state)
        benchmark::DoNotOptimize(parseQuickCapture(line, projects, goals, tags));
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_QuickCaptureMixedWords(benchmark::State &state)
{
    runQuickCapture(state, kMixedWords);
}

void BM_QuickCaptureNewTags(benchmark::State &state)
{
    runQuickCapture(state, kNewTagWords);
}

void BM_QuickCapturePlainWords(benchmark::State &state)
{
    runQuickCapture(state, kPlainWords);
}

} // namespace

BENCHMARK(BM_QuickCaptureMixedWords)->RangeMultiplier(2)->Range(1250, 10000)->Complexity(benchmark::oN);
BENCHMARK(BM_QuickCaptureNewTags)->RangeMultiplier(2)->Range(1250, 10000)->Complexity(benchmark::oN);
BENCHMARK(BM_QuickCapturePlainWords)->RangeMultiplier(2)->Range(1250, 10000)->Complexity(benchmark::oN);
