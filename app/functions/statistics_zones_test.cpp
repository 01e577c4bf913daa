// The statistics sort completions into local calendar days. A user who works at the same
// local times must see the same figures in any zone, whether the times come from live nodes
// (read as local times) or from completion rows (kept as the UTC text the backend sent).
#include "functions/goal_progress.h"
#include "functions/insights.h"
#include "functions/throughput.h"
#include "functions/tombstones.h"
#include "support/iso_date.h"
#include "testing/node_fixture.h"
#include "testing/time_zone.h"

#include <gtest/gtest.h>

using namespace kirt;
using namespace kirt::testing;
using namespace Qt::StringLiterals;

namespace {

// The results of one run in one zone, reduced to what must be equal in all zones. Anything that
// contains a point in time has to stay out, because the same wall-clock time is a different moment
// in each zone.
struct Figures {
    ThroughputSummary throughput;
    DeadlineAdherence adherence;
    QList<FlowWeek> flow;
    OpenWork openWork;
    std::optional<qint64> workDaysNeeded;
    std::optional<QDate> finishDate;
    // The node's id and the minutes available; the whole risk would bring along the item's
    // deadline, a point in time.
    QList<std::pair<QString, qint64>> risks;
    QList<ProjectTime> projects;
    GoalProgress progress;
    GoalBurnup burnup;
    QStringList recentDone;
};

qint64 weekdayMinutes(const QDate &date)
{
    return date.dayOfWeek() <= 5 ? 480 : 0;
}

// Takes local times and writes them as UTC text, so the day in the text can differ from the local
// one: 00:15 on 1 April in Berlin becomes 22:15 on 31 March. A row without a goal is marked as a
// root.
QJsonObject completionRow(const char *id, const QDateTime &completedLocal, qint64 estimate, const char *goal = nullptr)
{
    QJsonObject row {{QStringLiteral("node_id"), QString::fromUtf8(id)},
        {QStringLiteral("completed_at"), formatUtcIso(completedLocal)},
        {QStringLiteral("created_at"), formatUtcIso(completedLocal.addDays(-2))},
        {QStringLiteral("estimate_min"), estimate}, {QStringLiteral("is_root"), goal == nullptr},
        {QStringLiteral("deadline"), formatUtcIso(localAt(2024, 3, 31))}};
    if (goal)
        row.insert(QStringLiteral("goal_id"), QString::fromUtf8(goal));
    return row;
}

// Everything is laid out in wall-clock times of the zone in force; the week holds the change
// to summer time in Berlin (31 March 2024) and completions just before and after midnight.
Figures figuresInThisZone()
{
    const QDateTime now = localAt(2024, 4, 3, 12);

    // Finished half an hour into the day after its deadline, so it counts as late. The next task
    // is done at 23:30 on the very day of its deadline and counts as on time.
    Node late = doneTask(u"late"_s, localAt(2024, 3, 31, 0, 30), 45);
    late.deadline = localAt(2024, 3, 30);
    Node onTime = doneTask(u"on time"_s, localAt(2024, 3, 30, 23, 30), 30);
    onTime.deadline = localAt(2024, 3, 30);
    Node project = doneTask(u"project"_s, localAt(2024, 4, 1, 8), 60);
    project.projectId = u"p1"_s;
    Node lastMinute = doneTask(u"last minute"_s, localAt(2024, 4, 2, 23, 59), 20);
    // Made as a task without an estimate, then turned into a goal through kind and facets.
    Node goal = estimatedTask(u"goal"_s, std::nullopt, localAt(2024, 3, 20, 9));
    goal.kind = u"goal"_s;
    goal.facets = {u"goal"_s};
    goal.goalStart = localAt(2024, 3, 25);
    goal.goalEnd = localAt(2024, 4, 20);
    Node subDone = doneTask(u"sub done"_s, localAt(2024, 3, 28, 22), 15);
    subDone.parentId = goal.id;
    Node subOpen = estimatedTask(u"sub open"_s, 90, localAt(2024, 3, 26, 0, 10));
    subOpen.parentId = goal.id;
    subOpen.deferCount = 2;
    Node due = estimatedTask(u"due"_s, 600, localAt(2024, 4, 1, 0, 5));
    due.deadline = localAt(2024, 4, 3, 17);

    // The list takes copies, so the nodes must be complete by this point.
    const QList<Node> live {late, onTime, project, lastMinute, goal, subDone, subOpen, due};
    QList<Node> tombstones;
    for (const QJsonObject &row : {completionRow("gone", localAt(2024, 4, 1, 0, 15), 25, "goal"),
             completionRow("gone early", localAt(2024, 3, 25, 23, 45), 50)})
        tombstones.append(*tombstoneFromRow(row));
    // Pointers into two lists local to this function; what is returned must therefore hold values
    // only.
    const NodeRefs stats = withTombstones(refsOf(live), refsOf(tombstones));

    Figures f;
    f.throughput = computeThroughput(weekdayMinutes, stats, now);
    f.adherence = computeDeadlineAdherence(stats, now);
    f.flow = computeTaskFlow(stats, now);
    f.openWork = openWorkOf(refsOf(live));
    const Outlook outlook = computeOutlook({OutlookItem {due.id, due.title, *due.deadline, 600}}, weekdayMinutes,
        f.openWork.minutes, f.openWork.tasks, now);
    f.workDaysNeeded = outlook.workDaysNeeded;
    f.finishDate = outlook.finishDate;
    for (const OutlookRisk &risk : outlook.risks)
        f.risks.append({risk.item.id, risk.available});
    f.projects = computeProjectTime(
        stats, [](const Node &n) { return n.projectId; }, now);

    const GoalTombstoneIndex index = goalTombstoneIndex(tombstones, refsOf(live));
    // Three subtasks count: the two live ones and the deleted "gone", whose row names this goal.
    // "gone early" names none and stays out.
    const NodeRefs counted = NodeRefs {&subDone, &subOpen} + index.tombstonesOf(goal.id);
    GoalProgressOptions options;
    options.start = goal.goalStart;
    options.end = goal.goalEnd;
    // Counted by hand: "sub done" and "gone".
    options.doneSubtasks = 2;
    options.totalSubtasks = counted.size();
    options.deletedSubtasks = index.tombstonesOf(goal.id).size();
    f.progress = computeGoalProgress(goal.goalCurrent, goal.goalModeOrDefault(), goal.goalTarget, now, options);
    f.burnup = computeGoalBurnup(goal, counted, now);
    // Only the ids are kept, and they have to be copied before the list is cleared. The nodes
    // carry points in time, which would make the burn-ups of two zones unequal.
    for (const Node &n : f.burnup.recentDone)
        f.recentDone.append(n.id);
    f.burnup.recentDone.clear();
    return f;
}

} // namespace

TEST(StatisticsAcrossZones, MatchForTheSameLocalTimes)
{
    Figures utc;
    {
        ScopedTimeZone zone("UTC");
        // Shows that the zone really took effect. Without this, three runs in the same zone would
        // agree and prove nothing. The January date avoids summer time.
        ASSERT_EQ(localAt(2024, 1, 15, 12).offsetFromUtc(), 0);
        utc = figuresInThisZone();
    }
    Figures berlin;
    {
        ScopedTimeZone zone("Europe/Berlin");
        ASSERT_EQ(localAt(2024, 1, 15, 12).offsetFromUtc(), 3600);
        berlin = figuresInThisZone();
    }
    Figures newYork;
    {
        ScopedTimeZone zone("America/New_York");
        ASSERT_EQ(localAt(2024, 1, 15, 12).offsetFromUtc(), -5 * 3600);
        newYork = figuresInThisZone();
    }

    // The figures themselves, so that a rule broken the same way in every zone still fails.
    const ThroughputWeek &lastWeek = berlin.throughput.weeks[1];
    // The week from Monday 25 to Sunday 31 March, newest day first and without the days on which
    // nothing was done. The 31st comes from "late" at 00:30, which is still the 30th in UTC.
    ASSERT_EQ(lastWeek.days.size(), 4);
    EXPECT_EQ(lastWeek.days[0].date, QDate(2024, 3, 31));
    EXPECT_EQ(lastWeek.days[1].date, QDate(2024, 3, 30));
    EXPECT_EQ(lastWeek.days[2].date, QDate(2024, 3, 28));
    EXPECT_EQ(lastWeek.days[3].date, QDate(2024, 3, 25));
    const ThroughputWeek &thisWeek = berlin.throughput.weeks[0];
    ASSERT_EQ(thisWeek.days.size(), 2);
    EXPECT_EQ(thisWeek.days[0].date, QDate(2024, 4, 2));
    EXPECT_EQ(thisWeek.days[1].date, QDate(2024, 4, 1));
    // "project" with 60 minutes and the deleted "gone" with 25: live nodes and completion rows
    // share one day.
    EXPECT_EQ(thisWeek.days[1].doneMinutes, 85);
    // Four finished tasks have deadlines: "on time" and "gone early" kept theirs, "late" and
    // "gone" missed them.
    EXPECT_EQ(berlin.adherence, (DeadlineAdherence {4, 2, 2}));
    // One task created ("due", five minutes after midnight on Monday) and three done: "project",
    // "last minute" and "gone".
    EXPECT_EQ(berlin.flow[0], (FlowWeek {QDate(2024, 4, 1), 1, 3}));
    EXPECT_EQ(berlin.flow[1], (FlowWeek {QDate(2024, 3, 25), 7, 4}));
    // The one creation is that of "gone early", two days before 25 March; the goal itself, created
    // on 20 March, is not counted.
    EXPECT_EQ(berlin.flow[2], (FlowWeek {QDate(2024, 3, 18), 1, 0}));
    // Without a project: 45 + 30 + 20 + 15 from live tasks and 25 + 50 from deleted ones make 185.
    EXPECT_EQ(berlin.projects, (QList<ProjectTime> {{std::nullopt, 185}, {u"p1"_s, 60}}));
    // "sub open" with 90 minutes and "due" with 600; the goal is not among the open tasks.
    EXPECT_EQ(berlin.openWork, (OpenWork {690, 2}));
    // 690 minutes at 480 a day fill Wednesday 3 April and leave 210 for Thursday.
    EXPECT_EQ(berlin.finishDate, QDate(2024, 4, 4));
    // "due" needs 600 minutes, but its deadline is today and the day offers 480.
    EXPECT_EQ(berlin.risks, (QList<std::pair<QString, qint64>> {{u"due"_s, 480}}));
    EXPECT_DOUBLE_EQ(berlin.progress.progress, 2.0 / 3.0);
    EXPECT_EQ(berlin.burnup.points.size(), 4);
    // Newest first: 1 April comes before 28 March.
    EXPECT_EQ(berlin.recentDone, (QStringList {u"gone"_s, u"sub done"_s}));

    // Berlin is the reference, so two comparisons tie all three zones together.
    for (const Figures *other : {&utc, &newYork}) {
        EXPECT_EQ(other->throughput, berlin.throughput);
        EXPECT_EQ(other->adherence, berlin.adherence);
        EXPECT_EQ(other->flow, berlin.flow);
        EXPECT_EQ(other->openWork, berlin.openWork);
        EXPECT_EQ(other->workDaysNeeded, berlin.workDaysNeeded);
        EXPECT_EQ(other->finishDate, berlin.finishDate);
        EXPECT_EQ(other->risks, berlin.risks);
        EXPECT_EQ(other->projects, berlin.projects);
        EXPECT_EQ(other->progress, berlin.progress);
        EXPECT_EQ(other->burnup, berlin.burnup);
        EXPECT_EQ(other->recentDone, berlin.recentDone);
    }
}
