// The day plan on a busy board: 200 planned entries between 50 meetings on a board of 10,000
// nodes. What one drop on the plan costs (placing, the day log, the device copy and its
// clean-up), what the plan view's layout costs with the minutes the state gives each task, and
// what the reads of the plan and the review cost.
#include "functions/daily_band_blocks.h"
#include "functions/daily_band_layout.h"
#include "functions/day_review.h"
#include "models/daily_band_entry.h"
#include "testing/busy_day.h"

#include <benchmark/benchmark.h>

using namespace kirt;

namespace {

constexpr qint64 kWorkStart = 480;
constexpr qint64 kWorkEnd = 1080;

// 200 plan entries, every twentieth a break, between 50 meetings.
struct PlanDay : testing::BusyDay {
    PlanDay() : BusyDay(testing::BusyPlan {.entries = 200, .breakEvery = 20, .firstBreak = 7, .taskStep = 7}, 50, 12)
    {
        // The device also keeps older days of other workspaces, which every store looks over.
        for (int day = 1; day <= 60; ++day)
            prefs.setString(QStringLiteral("u_anon_daily_band_w%1_2025-1-%2").arg(day % 3).arg(day % 28 + 1),
                QStringLiteral("[]"));
    }
};

PlanDay &busyDay()
{
    static PlanDay day;
    return day;
}

// One drop of a task on the plan and its removal: two stores of the whole day.
void BM_PlanAndUnplanATask(benchmark::State &state)
{
    AppState &app = *busyDay().state;
    for (auto _ : state) {
        app.planOnDailyBand(QStringLiteral("task-5"), std::nullopt, QStringLiteral("task-70"));
        app.removeFromDailyBand(QStringLiteral("task-5"));
    }
    busyDay().prefs.flush();
}

// The plan view's layout: meeting blocks, pinned breaks and the flow of the entries, with each
// task's minutes from its estimate or its open subtasks.
void BM_LayOutThePlan(benchmark::State &state)
{
    AppState &app = *busyDay().state;
    const QList<Meeting> &meetings = busyDay().meetings;
    const QDateTime day(app.dailyBandDay(), QTime(0, 0));
    for (auto _ : state) {
        const QList<DailyBandEntry> entries = app.dailyBandEntries();
        const QSet<QString> released = app.dailyBandReleasedKeys();
        const DailyBandMinutesOf minutesOf = [&app](const QString &id) -> qint64 {
            const Node *node = app.findNodeById(id);
            if (!node)
                return 15;
            QList<std::optional<qint64>> parts;
            for (const Node &sub : app.getOpenDescendants(id))
                parts.append(sub.estimateMin);
            return dailyBandTaskMinutes(parts, node->estimateMin);
        };
        const QList<DailyBandBlock> blocks = dailyBandWithPinnedBreaks(
            dailyBandBlocks(true, day, kWorkStart, meetings, released, kWorkEnd), entries, kWorkStart, kWorkEnd);
        DailyBandLayout layout = dailyBandLayout(blocks, entries, minutesOf, 600, {}, kWorkEnd, kWorkStart);
        benchmark::DoNotOptimize(layout);
    }
}

// What the plan, the review and the review badge read on a rebuild.
void BM_ReadThePlanAndItsReview(benchmark::State &state)
{
    AppState &app = *busyDay().state;
    const QDate today = app.dailyBandDay();
    for (auto _ : state) {
        benchmark::DoNotOptimize(app.dailyBandEntries());
        benchmark::DoNotOptimize(app.dailyBandCheckedKeys());
        benchmark::DoNotOptimize(app.dayLogOf(today));
        benchmark::DoNotOptimize(app.dayReviewOf(today));
        benchmark::DoNotOptimize(app.dayReviewDue());
    }
}

} // namespace

BENCHMARK(BM_PlanAndUnplanATask)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayOutThePlan)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadThePlanAndItsReview)->Unit(benchmark::kMicrosecond);
