// The day plan on a busy board: 200 planned entries between 50 meetings on a board of 10,000
// nodes. What one drop on the plan costs (placing, the day log, the device copy and its
// clean-up), what the plan view's layout costs with the minutes the state gives each task, and
// what the reads of the plan and the review cost.
#include "functions/daily_band_blocks.h"
#include "functions/daily_band_layout.h"
#include "functions/day_review.h"
#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "models/daily_band_entry.h"
#include "models/meeting.h"
#include "support/device_store.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace kirt;

namespace {

constexpr int kBoardNodes = 10000;
constexpr int kEntries = 200;
constexpr int kMeetings = 50;
constexpr qint64 kWorkStart = 480;
constexpr qint64 kWorkEnd = 1080;

// A board of top-level tasks, each tenth with five subtasks, some with estimates.
QList<Node> makeBoard(const QDateTime &now)
{
    QList<Node> nodes;
    nodes.reserve(kBoardNodes);
    int parent = 0;
    while (nodes.size() < kBoardNodes) {
        Node root;
        root.id = QStringLiteral("task-%1").arg(parent);
        root.title = root.id;
        root.kind = QStringLiteral("task");
        root.facets = {root.kind};
        root.createdAt = now.addDays(-30);
        root.updatedAt = root.createdAt;
        if (parent % 3 != 0)
            root.estimateMin = 10 + parent % 50;
        nodes.append(root);
        if (parent % 10 == 0) {
            for (int child = 0; child < 5 && nodes.size() < kBoardNodes; ++child) {
                Node sub = root;
                sub.id = root.id + QStringLiteral("-sub-%1").arg(child);
                sub.parentId = root.id;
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
        meeting.startTime = QDateTime(day, QTime(0, 0)).addSecs((480 + i * 12) * 60);
        meeting.endTime = meeting.startTime.addSecs((10 + i % 3 * 5) * 60);
        meetings.append(meeting);
    }
    return meetings;
}

// A signed-out state on a device store of its own (no workspace, so nothing is uploaded),
// with the board and today's plan of 200 entries laid in.
struct BusyDay {
    BusyDay()
    {
        setSharedPrefs(&prefs);
        state = std::make_unique<AppState>(AppState::Services {.messenger = &messenger});
        state->_nodes(makeBoard(QDateTime::currentDateTime()));
        for (int i = 0; i < kEntries; ++i) {
            if (i % 20 == 7)
                state->planOnDailyBand(QStringLiteral("break:new:15"));
            else
                state->planOnDailyBand(QStringLiteral("task-%1").arg(i * 7));
        }
        // The device also keeps older days of other workspaces, which every store looks over.
        for (int day = 1; day <= 60; ++day)
            prefs.setString(QStringLiteral("u_anon_daily_band_w%1_2025-1-%2").arg(day % 3).arg(day % 28 + 1),
                QStringLiteral("[]"));
        meetings = makeMeetings(state->dailyBandDay());
    }
    ~BusyDay()
    {
        state.reset();
        setSharedPrefs(nullptr);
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
