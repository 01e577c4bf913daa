// The daily plan's whole derivation on a busy board: 10,000 nodes, 40 plan entries and 20
// meetings. What one rebuild of the section costs: the band, the figures and the pool with its
// fits filter, from the state's picture and with taking that picture.
#include "components/daily_plan/daily_band_derivation.h"

#include "testing/busy_day.h"

#include <benchmark/benchmark.h>

using namespace kirt;

namespace {

// 40 plan entries, every tenth a break, between 20 meetings.
struct DerivationDay : testing::BusyDay {
    DerivationDay() : BusyDay(testing::BusyPlan {.entries = 40, .breakEvery = 10, .firstBreak = 4, .taskStep = 13}, 20, 27) { }

    DailyBandSnapshot snapshot()
    {
        // Morning, so the whole work window lies ahead.
        DailyBandSnapshot s = dailyBandSnapshotOf(*state, QDateTime(state->dailyBandDay(), QTime(8, 30)));
        s.meetings = meetings;
        s.workStartMin = 480;
        s.workEndMin = 1080;
        return s;
    }
};

DerivationDay &busyDay()
{
    static DerivationDay day;
    return day;
}

// The derivation alone, with the fits filter on (the pool's default on a planned day).
void BM_DeriveTheDay(benchmark::State &state)
{
    const DailyBandSnapshot snapshot = busyDay().snapshot();
    const DailyBandViewSettings settings;
    for (auto _ : state) {
        DailyBandDerivation derived = deriveDailyBand(snapshot, settings);
        benchmark::DoNotOptimize(derived);
    }
}

// The same with the fits filter off: every open task becomes a pool line.
void BM_DeriveTheDayWholePool(benchmark::State &state)
{
    const DailyBandSnapshot snapshot = busyDay().snapshot();
    DailyBandViewSettings settings;
    settings.fitsOnly = false;
    for (auto _ : state) {
        DailyBandDerivation derived = deriveDailyBand(snapshot, settings);
        benchmark::DoNotOptimize(derived);
    }
}

// A rebuild as the section makes it: the state's picture, then the derivation, with a search.
void BM_SnapshotAndDeriveWithSearch(benchmark::State &state)
{
    DailyBandViewSettings settings;
    settings.poolQuery = QStringLiteral("task 12");
    for (auto _ : state) {
        DailyBandDerivation derived = deriveDailyBand(busyDay().snapshot(), settings);
        benchmark::DoNotOptimize(derived);
    }
}

} // namespace

BENCHMARK(BM_DeriveTheDay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeriveTheDayWholePool)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnapshotAndDeriveWithSearch)->Unit(benchmark::kMillisecond);
