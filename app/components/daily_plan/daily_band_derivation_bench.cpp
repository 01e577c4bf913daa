// The daily plan's whole derivation on a busy board: 10,000 nodes, 40 plan entries and 20
// meetings. What one rebuild of the section costs: the band, the figures and the pool with its
// fits filter, from the state's picture and with taking that picture.
#include "components/daily_plan/daily_band_derivation.h"

#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "support/device_store.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace kirt;

namespace {

constexpr int kBoardNodes = 10000;
constexpr int kEntries = 40;
constexpr int kMeetings = 20;

// Top-level tasks, each tenth with five subtasks, most with estimates, some with deadlines
// and stars so that the scores differ.
QList<Node> makeBoard(const QDateTime &now)
{
    QList<Node> nodes;
    nodes.reserve(kBoardNodes);
    int parent = 0;
    while (nodes.size() < kBoardNodes) {
        Node root;
        root.id = QStringLiteral("task-%1").arg(parent);
        root.title = QStringLiteral("Task %1").arg(parent);
        root.kind = QStringLiteral("task");
        root.facets = {root.kind};
        root.createdAt = now.addDays(-(parent % 60));
        root.updatedAt = root.createdAt;
        root.touchedAt = root.createdAt;
        root.stars = parent % 4;
        if (parent % 7 == 0)
            root.deadline = now.addDays(parent % 30 - 5);
        if (parent % 3 != 0)
            root.estimateMin = 10 + parent % 50;
        nodes.append(root);
        if (parent % 10 == 0) {
            for (int child = 0; child < 5 && nodes.size() < kBoardNodes; ++child) {
                Node sub = root;
                sub.id = root.id + QStringLiteral("-sub-%1").arg(child);
                sub.parentId = root.id;
                sub.deadline.reset();
                sub.estimateMin = 5 + child * 5;
                nodes.append(sub);
            }
        }
        ++parent;
    }
    return nodes;
}

QList<Meeting> makeMeetings(const QDate &day)
{
    QList<Meeting> meetings;
    for (int i = 0; i < kMeetings; ++i) {
        Meeting meeting;
        meeting.id = QStringLiteral("cal-%1").arg(i);
        meeting.title = QStringLiteral("Meeting %1").arg(i);
        meeting.startTime = QDateTime(day, QTime(0, 0)).addSecs((480 + i * 27) * 60);
        meeting.endTime = meeting.startTime.addSecs((10 + i % 3 * 5) * 60);
        meetings.append(meeting);
    }
    return meetings;
}

// A signed-out state on a device store of its own with the board and today's plan.
struct BusyDay {
    BusyDay()
    {
        setSharedPrefs(&prefs);
        state = std::make_unique<AppState>(AppState::Services {.messenger = &messenger});
        state->_nodes(makeBoard(QDateTime::currentDateTime()));
        for (int i = 0; i < kEntries; ++i) {
            if (i % 10 == 4)
                state->planOnDailyBand(QStringLiteral("break:new:15"));
            else
                state->planOnDailyBand(QStringLiteral("task-%1").arg(i * 13));
        }
        meetings = makeMeetings(state->dailyBandDay());
    }
    ~BusyDay()
    {
        state.reset();
        setSharedPrefs(nullptr);
    }

    DailyBandSnapshot snapshot()
    {
        // Morning, so the whole work window lies ahead.
        DailyBandSnapshot s = dailyBandSnapshotOf(*state, QDateTime(state->dailyBandDay(), QTime(8, 30)));
        s.meetings = meetings;
        s.workStartMin = 480;
        s.workEndMin = 1080;
        return s;
    }

    QTemporaryDir dir;
    DeviceStore prefs {dir.filePath(QStringLiteral("prefs.json"))};
    AppMessenger messenger;
    std::unique_ptr<AppState> state;
    QList<Meeting> meetings;
};

BusyDay &busyDay()
{
    static BusyDay day;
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
