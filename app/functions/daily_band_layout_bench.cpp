// Lays out a busy day: 200 planned entries between 50 meetings, the work the day plan view
// does on every rebuild (blocks, pinned breaks, layout), and the layout on its own.
#include "functions/daily_band_blocks.h"
#include "functions/daily_band_layout.h"
#include "models/daily_band_entry.h"
#include "models/meeting.h"

#include <QHash>

#include <benchmark/benchmark.h>

using namespace kirt;

namespace {

constexpr qint64 kWorkStart = 480;
constexpr qint64 kWorkEnd = 1080;

const QDateTime &planDay()
{
    // Built once on the first call and then shared, so the meeting starts and the dailyBandBlocks
    // calls count from the same local midnight.
    static const QDateTime day(QDate(2025, 3, 5), QTime(0, 0), Qt::LocalTime);
    return day;
}

// With 50 meetings the starts lie 12 minutes apart, plus 5 for every third: 485, 492, 504, 521.
// The first one runs 485-495 and so reaches into the second.
QList<Meeting> makeMeetings(int count)
{
    QList<Meeting> meetings;
    for (int i = 0; i < count; ++i) {
        // Spread over the day; every third one overlaps its neighbour, a few are synced twice.
        const int start = 480 + (i * 600) / count + (i % 3 == 0 ? 5 : 0);
        Meeting m;
        m.id = QStringLiteral("cal-%1").arg(i);
        m.title = QStringLiteral("Meeting %1").arg(i % 45);
        m.startTime = planDay().addSecs(start * 60);
        // % and * bind equally and run left to right, so this is 10 + (i % 4) * 5: the lengths
        // cycle through 10, 15, 20 and 25 minutes.
        m.endTime = m.startTime.addSecs((10 + i % 4 * 5) * 60);
        m.isTentative = i % 17 == 0;
        meetings.append(m);
    }
    return meetings;
}

struct Day {
    QList<Meeting> meetings;
    QList<DailyBandEntry> entries;
    QHash<QString, qint64> minutes;
};

Day makeDay(int entryCount, int meetingCount)
{
    Day day;
    day.meetings = makeMeetings(meetingCount);
    for (int i = 0; i < entryCount; ++i) {
        DailyBandEntry entry;
        // Ten of 200 entries are breaks (7, 27, 47 …), and every other one of them is pinned (7,
        // 47 …). Breaks get no entry in minutes, so the lookup in the benchmarks falls back to 15,
        // the same length as entry.minutes.
        if (i % 20 == 7) {
            entry.id = QStringLiteral("break:%1").arg(1741165200000000 + i);
            entry.minutes = 15;
            entry.pinned = i % 40 == 7;
        } else {
            entry.id = QStringLiteral("task-%1").arg(i);
            day.minutes.insert(entry.id, 5 + (i * 7) % 60);
        }
        entry.notBeforeMin = i % 9 == 0 ? 480 + (i * 37) % 600 : 0;
        day.entries.append(entry);
    }
    return day;
}

void BM_LayOutBusyDay(benchmark::State &state)
{
    const Day day = makeDay(int(state.range(0)), int(state.range(1)));
    const DailyBandMinutesOf minutesOf = [&day](const QString &id) { return day.minutes.value(id, 15); };
    QList<DailyBandEntry> flowing;
    for (const DailyBandEntry &entry : day.entries) {
        // Pinned breaks go in through dailyBandWithPinnedBreaks as fixed blocks, so only the
        // others are handed over to flow.
        if (!entry.pinned)
            flowing.append(entry);
    }
    // Index 4 needs at least five meetings; the registered argument is 50.
    const QSet<QString> released {dailyBandMeetingKey(day.meetings[4])};
    for (auto _ : state) {
        const QList<DailyBandBlock> meetingBlocks
            = dailyBandBlocks(true, planDay(), kWorkStart, day.meetings, released, kWorkEnd);
        const QList<DailyBandBlock> fixed = dailyBandWithPinnedBreaks(meetingBlocks, day.entries, kWorkStart, kWorkEnd);
        const QList<DailyBandBlock> releasedBlocks
            = dailyBandBlocks(true, planDay(), kWorkStart, day.meetings, released, kWorkEnd, true);
        DailyBandLayout layout = dailyBandLayout(fixed, flowing, minutesOf, 600, releasedBlocks, kWorkEnd, kWorkStart);
        benchmark::DoNotOptimize(layout);
    }
}

void BM_LayoutOnly(benchmark::State &state)
{
    const Day day = makeDay(int(state.range(0)), int(state.range(1)));
    const DailyBandMinutesOf minutesOf = [&day](const QString &id) { return day.minutes.value(id, 15); };
    // The blocks are prepared before the loop, so the timing covers dailyBandLayout alone.
    const QList<DailyBandBlock> fixed = dailyBandWithPinnedBreaks(
        dailyBandBlocks(true, planDay(), kWorkStart, day.meetings, {}, kWorkEnd), day.entries, kWorkStart, kWorkEnd);
    for (auto _ : state) {
        DailyBandLayout layout = dailyBandLayout(fixed, day.entries, minutesOf, 600, {}, kWorkEnd, kWorkStart);
        benchmark::DoNotOptimize(layout);
    }
}

} // namespace

BENCHMARK(BM_LayOutBusyDay)->Args({200, 50})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LayoutOnly)->Args({200, 50})->Unit(benchmark::kMicrosecond);
