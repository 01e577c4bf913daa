// The statistics of a large workspace: ten thousand live nodes and twenty thousand completion
// rows of deleted tasks, merged, then throughput, every insight and the progress and burn-up of
// every goal. The velocity and insights screens recompute these after each change of the node
// list, so together they must stay well under 50 ms.
#include "functions/goal_progress.h"
#include "functions/insights.h"
#include "functions/throughput.h"
#include "functions/tombstones.h"
#include "models/node.h"
#include "support/iso_date.h"

#include <QHash>
#include <QJsonObject>

#include <benchmark/benchmark.h>

using namespace kirt;

namespace {

// A fixed Wednesday as "now" keeps ages, weeks and deadlines the same from run to run; the times
// below are counted from it.
const QDateTime kNow(QDate(2024, 6, 12), QTime(11, 0), Qt::LocalTime);
constexpr int kLiveNodes = 10000;
constexpr int kCompletions = 20000;
// Must not exceed kLiveNodes, because the goals are the first entries of the live list and are
// fetched by index.
constexpr int kGoals = 100;

// The number wraps at kGoals, so any index names an existing goal: 205 gives "goal-5".
QString goalId(int i)
{
    return QStringLiteral("goal-%1").arg(i % kGoals);
}

// Goals come first and tasks after them. The benchmark relies on this order when it takes live[g]
// as a goal.
QList<Node> makeLiveNodes()
{
    QList<Node> nodes;
    nodes.reserve(kLiveNodes);
    for (int i = 0; i < kLiveNodes; ++i) {
        Node n;
        n.id = i < kGoals ? goalId(i) : QStringLiteral("node-%1").arg(i);
        n.title = QStringLiteral("Item %1").arg(i);
        n.kind = i < kGoals ? QStringLiteral("goal") : QStringLiteral("task");
        n.facets = {n.kind};
        // One node per 15 minutes going back, so ten thousand of them cover about 104 days.
        n.createdAt = kNow.addSecs(-qint64(i) * 900);
        n.updatedAt = n.createdAt;
        n.touchedAt = n.createdAt;
        if (i < kGoals) {
            // Starts lie 60 to 31 days back and ends 10 to 59 days ahead, so each goal is running
            // at kNow.
            n.goalStart = kNow.addDays(-60 + i % 30);
            n.goalEnd = kNow.addDays(10 + i % 50);
        } else {
            // Odd tasks get a parent, and odd numbers wrap to odd goals. The 50 odd goals
            // therefore have 99 live subtasks each and the even ones have none.
            n.parentId = i % 2 ? std::optional(goalId(i)) : std::nullopt;
            n.estimateMin = 5 + i % 90;
            n.deferCount = i % 7;
            n.projectId = QStringLiteral("proj-%1").arg(i % 12);
            // Deadlines run from 30 days ago to 85 days ahead, which mixes overdue and coming
            // ones.
            if (i % 5 == 0)
                n.deadline = kNow.addDays(i % 120 - 30);
            if (i % 3 == 0) {
                n.status = QStringLiteral("done");
                // 700 seconds per step against 900 for the creation time puts completion after
                // creation: task 300 was created 270000 seconds ago and done 210000 seconds ago.
                n.completedAt = kNow.addSecs(-qint64(i) * 700);
            }
        }
        nodes.append(n);
    }
    return nodes;
}

QList<QJsonObject> makeCompletionRows()
{
    QList<QJsonObject> rows;
    rows.reserve(kCompletions);
    for (int i = 0; i < kCompletions; ++i) {
        // 390 seconds apart, the twenty thousand rows reach back about 90 days.
        const QDateTime completed = kNow.addSecs(-qint64(i) * 390);
        QJsonObject row {{QStringLiteral("node_id"), QStringLiteral("gone-%1").arg(i)},
            {QStringLiteral("completed_at"), formatUtcIso(completed)},
            {QStringLiteral("created_at"), formatUtcIso(completed.addDays(-4))},
            {QStringLiteral("estimate_min"), 10 + i % 60}, {QStringLiteral("is_root"), i % 2 == 0},
            {QStringLiteral("project_id"), QStringLiteral("proj-%1").arg(i % 12)}};
        // The deadline falls between four days before and four days after completion, so there are
        // both late and timely rows.
        if (i % 4 == 0)
            row.insert(QStringLiteral("deadline"), formatUtcIso(completed.addDays(i % 9 - 4)));
        // The odd rows, those with is_root false, belong to a goal: 200 for each of the same 50
        // odd goals that have live subtasks.
        if (i % 2 == 1)
            row.insert(QStringLiteral("goal_id"), goalId(i));
        rows.append(row);
    }
    return rows;
}

// Rows that yield no tombstone are dropped, so the result can be shorter than the input.
QList<Node> tombstonesOf(const QList<QJsonObject> &rows)
{
    QList<Node> tombstones;
    tombstones.reserve(rows.size());
    for (const QJsonObject &row : rows) {
        if (auto tombstone = tombstoneFromRow(row))
            tombstones.append(std::move(*tombstone));
    }
    return tombstones;
}

// Seven hours from Monday to Friday and none at the weekend; Qt counts Monday as 1 and Sunday as
// 7.
qint64 freeMinutesOn(const QDate &date)
{
    return date.dayOfWeek() <= 5 ? 420 : 0;
}

void BM_ReadCompletionRows(benchmark::State &state)
{
    // Built ahead of the loop, so that only reading the rows is timed, not making them.
    const QList<QJsonObject> rows = makeCompletionRows();
    for (auto _ : state)
        benchmark::DoNotOptimize(tombstonesOf(rows));
}

void BM_StatisticsOfALargeWorkspace(benchmark::State &state)
{
    const QList<Node> live = makeLiveNodes();
    const QList<Node> tombstones = tombstonesOf(makeCompletionRows());
    // What the application state keeps beside its node list: the nodes by address, the open
    // tasks with a deadline and each goal's live subtasks.
    NodeRefs liveRefs;
    // Holds addresses into the tombstones list, as liveRefs does into live. Both lists are const
    // and outlive the loop, so the pointers stay valid.
    NodeRefs tombstoneRefs;
    QHash<QString, NodeRefs> liveSubtasks;
    QList<OutlookItem> items;
    for (const Node &node : live) {
        liveRefs.append(&node);
        if (node.parentId)
            liveSubtasks[*node.parentId].append(&node);
        if (node.status == u"open" && node.deadline)
            items.append(OutlookItem {node.id, node.title, *node.deadline, node.estimateMin.value_or(0)});
    }
    for (const Node &node : tombstones)
        tombstoneRefs.append(&node);
    const auto projectKeyOf = [](const Node &node) { return node.projectId; };

    for (auto _ : state) {
        // The merge is inside the timed loop because it is part of what a change of the node list
        // costs.
        const NodeRefs stats = withTombstones(liveRefs, tombstoneRefs);
        benchmark::DoNotOptimize(computeThroughput(freeMinutesOn, stats, kNow).appliedFactor());
        benchmark::DoNotOptimize(computeDeadlineAdherence(stats, kNow));
        benchmark::DoNotOptimize(computeTaskFlow(stats, kNow));
        benchmark::DoNotOptimize(computeProjectTime(stats, projectKeyOf, kNow));
        benchmark::DoNotOptimize(mostPostponed(liveRefs));
        const OpenWork open = openWorkOf(liveRefs);
        benchmark::DoNotOptimize(computeOutlook(items, freeMinutesOn, open.minutes, open.tasks, kNow));

        // Built once per round and then asked for each goal; searching twenty thousand tombstones
        // anew for a hundred goals would take two million steps.
        const GoalTombstoneIndex index = goalTombstoneIndex(tombstones, liveRefs);
        for (int g = 0; g < kGoals; ++g) {
            const Node &goal = live[g];
            const NodeRefs deleted = index.tombstonesOf(goal.id);
            // value() returns an empty list for the goals without live subtasks, where operator[]
            // would add entries to the hash while the clock runs.
            const NodeRefs counted = liveSubtasks.value(goal.id) + deleted;
            GoalProgressOptions options;
            options.start = goal.goalStart;
            options.end = goal.goalEnd;
            for (const Node *subtask : counted)
                options.doneSubtasks += subtask->status == u"done" ? 1 : 0;
            options.totalSubtasks = counted.size();
            options.deletedSubtasks = deleted.size();
            benchmark::DoNotOptimize(
                computeGoalProgress(goal.goalCurrent, goal.goalModeOrDefault(), goal.goalTarget, kNow, options));
            benchmark::DoNotOptimize(computeGoalBurnup(goal, counted, kNow));
        }
    }
}

} // namespace

// Milliseconds, to be read against the limit given at the head of the file.
BENCHMARK(BM_ReadCompletionRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatisticsOfALargeWorkspace)->Unit(benchmark::kMillisecond);
