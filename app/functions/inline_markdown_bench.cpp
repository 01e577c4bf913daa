// Reads Markdown texts of growing size up to a megabyte: the cost per character must stay flat,
// for ordinary notes and for the worst cases of rules that look ahead for a closing marker.
#include "functions/inline_markdown.h"
#include "testing/repeated_text.h"

#include <benchmark/benchmark.h>

using namespace kirt;
using namespace Qt::StringLiterals;

namespace {

const QString kNoteLine = u"Some **bold** and *italic* text with a [link](https://example.org) and `code` ** and * "_s
                          u"stray [ markers ( and ~~gone~~\n"_s;
// Openers that are never closed, on one line.
const QString kUnclosed = u"**a *b [c ~~d `e <u>f __g ![h "_s;

void BM_FormattedNote(benchmark::State &state)
{
    const QString text = kirt::testing::repeatedText(kNoteLine, state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(parseFormattedText(text));
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_FormattedUnclosedMarkers(benchmark::State &state)
{
    const QString text = kirt::testing::repeatedText(kUnclosed, state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(parseFormattedText(text));
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_PlainTextNote(benchmark::State &state)
{
    const QString text = kirt::testing::repeatedText(kNoteLine, state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(markdownToPlainText(text));
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// Brackets never closed across the whole text, and blank lines under a line-start rule.
void BM_PlainTextUnclosedMarkers(benchmark::State &state)
{
    const QString text = kirt::testing::repeatedText(kUnclosed, state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(markdownToPlainText(text));
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_PlainTextBlankLines(benchmark::State &state)
{
    const QString text = kirt::testing::repeatedText(u" \n\n\t\n"_s, state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(markdownToPlainText(text));
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_FormattedNote)
    ->RangeMultiplier(4)
    ->Range(1 << 14, 1 << 20)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormattedUnclosedMarkers)
    ->RangeMultiplier(4)
    ->Range(1 << 14, 1 << 20)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainTextNote)
    ->RangeMultiplier(4)
    ->Range(1 << 14, 1 << 20)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainTextUnclosedMarkers)
    ->RangeMultiplier(4)
    ->Range(1 << 14, 1 << 20)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainTextBlankLines)
    ->RangeMultiplier(4)
    ->Range(1 << 14, 1 << 20)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
