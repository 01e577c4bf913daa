/*
 * Checks the goal calculations against one fixed moment, so that no result depends on the clock.
 * Inputs and expected chart points are given as day offsets from it, which daysFromToday and
 * pointsOf turn into times and dates. Tables of modes and windows go through computeGoalProgress;
 * goals built by goalNode go with small sets of subtasks through computeGoalBurnup. Moving kNow to
 * another day also means changing the date in both helpers and the absolute dates the burn-up
 * tests expect.
 */
#include "functions/goal_progress.h"

#include "testing/case_name.h"
#include "testing/node_fixture.h"

#include <gtest/gtest.h>

using namespace kirt;
using namespace kirt::testing;
using namespace Qt::StringLiterals;

namespace {

// Wednesday 13 March 2024, in the afternoon.
const QDateTime kNow = localAt(2024, 3, 13, 15);

// addDays keeps the wall-clock hour, so an offset lands on the intended calendar day even across a
// clock change.
QDateTime daysFromToday(qint64 days, int hour = 9)
{
    return localAt(2024, 3, 13, hour).addDays(days);
}

} // namespace

struct ProgressCase {
    const char *name;
    std::optional<double> current;
    const char *mode;
    std::optional<double> target;
    qint64 done;
    qint64 total;
    double progress;
};

class GoalProgressModes : public ::testing::TestWithParam<ProgressCase> { };

TEST_P(GoalProgressModes, MeasureTheShareReachedWithinZeroToOne)
{
    const ProgressCase c = GetParam();
    GoalProgressOptions options;
    options.doneSubtasks = c.done;
    options.totalSubtasks = c.total;
    const GoalProgress p = computeGoalProgress(c.current, QString::fromUtf8(c.mode), c.target, kNow, options);
    EXPECT_DOUBLE_EQ(p.progress, c.progress) << c.name;
}

// Each mode reads only its own inputs: manual without a value is 0 although 3 of 4 subtasks are
// done, and the subtask rows ignore the 80. A metric target of 0 or none gives 0 instead of a
// division by zero.
INSTANTIATE_TEST_SUITE_P(Goals, GoalProgressModes,
    ::testing::Values(ProgressCase {"manual", 40, "manual", {}, 0, 0, 0.4},
        ProgressCase {"manual_over_100", 150, "manual", {}, 0, 0, 1},
        ProgressCase {"manual_negative", -5, "manual", {}, 0, 0, 0},
        ProgressCase {"manual_without_value", {}, "manual", {}, 3, 4, 0},
        ProgressCase {"metric", 30, "metric", 120, 0, 0, 0.25},
        ProgressCase {"metric_target_0", 30, "metric", 0, 0, 0, 0},
        ProgressCase {"metric_no_target", 30, "metric", {}, 0, 0, 0},
        ProgressCase {"subtasks", 80, "subtasks", {}, 3, 4, 0.75},
        ProgressCase {"other_mode_counts_subtasks", 80, "", {}, 1, 4, 0.25},
        ProgressCase {"no_subtasks", {}, "subtasks", {}, 0, 0, 0}),
    CaseName());

struct WindowCase {
    const char *name;
    std::optional<qint64> startDays;
    std::optional<qint64> endDays;
    double progress;
    bool hasWindow;
    std::optional<double> timeProgress;
    bool behind;
    std::optional<qint64> daysLeft;
    bool overdue;
};

class GoalProgressWindows : public ::testing::TestWithParam<WindowCase> { };

TEST_P(GoalProgressWindows, CompareProgressWithTheTimePassed)
{
    const WindowCase c = GetParam();
    GoalProgressOptions options;
    if (c.startDays)
        options.start = daysFromToday(*c.startDays);
    // Midnight lies before both the start's hour and kNow. An end of today must still form a
    // window and leave 0 days, because only calendar days are compared.
    if (c.endDays)
        options.end = daysFromToday(*c.endDays, 0);
    // Manual mode takes a percentage, while the table holds shares.
    const GoalProgress p = computeGoalProgress(c.progress * 100, u"manual"_s, {}, kNow, options);
    EXPECT_EQ(p.hasWindow, c.hasWindow) << c.name;
    // Asserted, not expected, because the values are dereferenced next.
    ASSERT_EQ(p.timeProgress.has_value(), c.timeProgress.has_value()) << c.name;
    if (c.timeProgress)
        EXPECT_DOUBLE_EQ(*p.timeProgress, *c.timeProgress) << c.name;
    EXPECT_EQ(p.behind, c.behind) << c.name;
    EXPECT_EQ(p.daysLeft, c.daysLeft) << c.name;
    EXPECT_EQ(p.overdue, c.overdue) << c.name;
}

// A one-day window has length 0, so its time share jumps from 0 to 1 on the day itself. From -5 to
// 5 half the time is gone, and 0.5 - 0.35 = 0.15 is behind. In doubles 0.4 - 0.3 lands a trace
// above 0.1; the tolerance keeps it on track. Without a valid window, daysLeft and overdue still
// follow from the end alone.
INSTANTIATE_TEST_SUITE_P(Goals, GoalProgressWindows,
    ::testing::Values(WindowCase {"one_day_today", 0, 0, 0, true, 1.0, true, 0, false},
        WindowCase {"one_day_tomorrow", 1, 1, 0, true, 0.0, false, 1, false},
        WindowCase {"behind_by_0_15", -5, 5, 0.35, true, 0.5, true, 5, false},
        WindowCase {"on_track_by_0_05", -4, 6, 0.35, true, 0.4, false, 6, false},
        WindowCase {"a_gap_of_exactly_0_1_is_on_track", -4, 6, 0.3, true, 0.4, false, 6, false},
        WindowCase {"not_started_yet", 3, 13, 0, true, 0.0, false, 13, false},
        WindowCase {"reached_after_the_end", -20, -10, 1, true, 1.0, false, -10, false},
        WindowCase {"end_passed", -20, -10, 0.5, true, 1.0, true, -10, true},
        WindowCase {"only_an_end", {}, -1, 0.2, false, {}, false, -1, true},
        WindowCase {"end_before_start", 5, 2, 0.2, false, {}, false, 2, false},
        WindowCase {"no_dates", {}, {}, 0.2, false, {}, false, {}, false}),
    CaseName());

// Tombstones are already part of the total, so progress is 2 / 5 and deletedSubtasks does not
// change it.
TEST(GoalProgress, KeepsTheCallersCounts)
{
    GoalProgressOptions options;
    options.doneSubtasks = 2;
    options.totalSubtasks = 5;
    options.deletedSubtasks = 1;
    const GoalProgress p = computeGoalProgress({}, u"subtasks"_s, {}, kNow, options);
    EXPECT_EQ(p.doneSubtasks, 2);
    EXPECT_EQ(p.totalSubtasks, 5);
    EXPECT_EQ(p.deletedSubtasks, 1);
    EXPECT_DOUBLE_EQ(p.progress, 0.4);
}

namespace {

Node goalNode(std::optional<qint64> startDays, std::optional<qint64> endDays, const char *mode = "subtasks")
{
    Node g = estimatedTask(u"goal"_s, std::nullopt, daysFromToday(-30));
    g.kind = u"goal"_s;
    g.facets = {u"goal"_s};
    g.goalMode = QString::fromUtf8(mode);
    if (startDays)
        g.goalStart = daysFromToday(*startDays, 0);
    if (endDays)
        g.goalEnd = daysFromToday(*endDays, 0);
    return g;
}

// Points are compared with ==, doubles included, so an expected value must be exactly what the
// division yields, such as 0.75 for 3 / 4.
QList<GoalBurnupPoint> pointsOf(std::initializer_list<std::pair<qint64, double>> days)
{
    QList<GoalBurnupPoint> points;
    for (const auto &[day, value] : days)
        points.append({QDate(2024, 3, 13).addDays(day), value});
    return points;
}

} // namespace

TEST(GoalBurnup, StepsUpOnTheDaysSubtasksWereDone)
{
    // Started five days ago: two subtasks done on day 1, one on day 3, one open.
    const Node goal = goalNode(-5, 9);
    // d is listed last but was done six hours after a on the same day: the order of the results
    // must come from the completion times, not from the list.
    const QList<Node> subtasks {doneTask(u"a"_s, daysFromToday(-4, 10)), doneTask(u"b"_s, daysFromToday(-2, 10)),
        estimatedTask(u"c"_s), doneTask(u"d"_s, daysFromToday(-4, 16))};
    const GoalBurnup b = computeGoalBurnup(goal, refsOf(subtasks), kNow);
    EXPECT_TRUE(b.isSubtasks);
    EXPECT_EQ(b.points, pointsOf({{-5, 0}, {-4, 0.5}, {-2, 0.75}, {0, 0.75}}));
    EXPECT_DOUBLE_EQ(b.current, 0.75);
    EXPECT_EQ(b.chartStart, QDate(2024, 3, 8));
    EXPECT_EQ(b.chartEnd, QDate(2024, 3, 22));
    EXPECT_EQ(b.elapsedDays, 5);
    EXPECT_EQ(b.plannedDays, 14);
    // 0.75 in 5 days is 0.15 a day. The open 0.25 is spread over 10 days, because today counts
    // besides the 9 to come. The projection, 0.15 * 9 + 0.75 = 2.1, is capped at 1.
    EXPECT_DOUBLE_EQ(*b.weeklyRate, 1.05);
    EXPECT_DOUBLE_EQ(*b.neededWeeklyRate, 0.25 / 10 * 7);
    EXPECT_DOUBLE_EQ(*b.projectedAtEnd, 1.0);
    // 0.25 left at 0.15 a day: two days.
    EXPECT_EQ(b.projectedFinish, QDate(2024, 3, 15));
    ASSERT_EQ(b.recentDone.size(), 3);
    EXPECT_EQ(b.recentDone[0].id, u"b"_s);
    EXPECT_EQ(b.recentDone[1].id, u"d"_s);
    EXPECT_EQ(b.recentDone[2].id, u"a"_s);
}

// early is clamped from day -10 to the chart's start, so the line begins at 1 / 4 with no zero
// point before it. undated has no completion time and falls back to its update time, day -2.
TEST(GoalBurnup, SubtasksDoneBeforeTheStartArePlottedOnIt)
{
    const Node goal = goalNode(-4, 10);
    Node early = doneTask(u"early"_s, daysFromToday(-10));
    Node undated = doneTask(u"undated"_s, daysFromToday(-1));
    undated.completedAt.reset();
    undated.updatedAt = daysFromToday(-2);
    // The nodes are temporaries that end with this statement; the result can outlive them because
    // recentDone holds copies.
    const GoalBurnup b
        = computeGoalBurnup(goal, refsOf({early, undated, estimatedTask(u"x"_s), estimatedTask(u"y"_s)}), kNow);
    EXPECT_EQ(b.points, pointsOf({{-4, 0.25}, {-2, 0.5}, {0, 0.5}}));
    // Only the progress since the start counts towards the rate.
    EXPECT_DOUBLE_EQ(*b.weeklyRate, 0.25 / 4 * 7);
}

TEST(GoalBurnup, WithoutAStartTheChartBeginsAtTheEarliestOfCreationAndCompletions)
{
    Node goal = goalNode({}, {});
    goal.createdAt = daysFromToday(-3);
    const GoalBurnup b
        = computeGoalBurnup(goal, refsOf({doneTask(u"a"_s, daysFromToday(-6)), estimatedTask(u"b"_s)}), kNow);
    EXPECT_EQ(b.chartStart, QDate(2024, 3, 7));
    EXPECT_EQ(b.chartEnd, QDate(2024, 3, 13));
    EXPECT_EQ(b.points, pointsOf({{-6, 0.5}, {0, 0.5}}));
    EXPECT_FALSE(b.endDay);
    EXPECT_FALSE(b.plannedDays);
    EXPECT_FALSE(b.neededWeeklyRate);
    EXPECT_FALSE(b.projectedAtEnd);
    // The chart's first point already holds the whole 0.5, so nothing was gained since, and a rate
    // of 0 projects no finish.
    EXPECT_DOUBLE_EQ(*b.weeklyRate, 0);
    EXPECT_FALSE(b.projectedFinish);

    // A goal created in the future starts its chart today and ends it a day later.
    goal.createdAt = daysFromToday(2);
    const GoalBurnup fresh = computeGoalBurnup(goal, {}, kNow);
    EXPECT_EQ(fresh.chartStart, QDate(2024, 3, 13));
    EXPECT_EQ(fresh.chartEnd, QDate(2024, 3, 14));
    EXPECT_EQ(fresh.points, pointsOf({{0, 0}}));

    goal.createdAt = QDateTime();
    EXPECT_EQ(computeGoalBurnup(goal, {}, kNow).chartStart, QDate(2024, 3, 13));
}

// With no day elapsed the rate would divide by 0, so it stays empty, as do the projections built
// on it. The rate needed still exists: 0.5 over the one day left, today.
TEST(GoalBurnup, OnTheFirstDayThereIsNoRateNorProjection)
{
    const GoalBurnup b
        = computeGoalBurnup(goalNode(0, 0), refsOf({doneTask(u"a"_s, daysFromToday(0)), estimatedTask(u"b"_s)}), kNow);
    EXPECT_EQ(b.elapsedDays, 0);
    EXPECT_EQ(b.plannedDays, 0);
    EXPECT_EQ(b.chartStart, QDate(2024, 3, 13));
    EXPECT_EQ(b.chartEnd, QDate(2024, 3, 14));
    EXPECT_EQ(b.points, pointsOf({{0, 0.5}}));
    EXPECT_FALSE(b.weeklyRate);
    EXPECT_FALSE(b.projectedFinish);
    EXPECT_FALSE(b.projectedAtEnd);
    EXPECT_DOUBLE_EQ(*b.neededWeeklyRate, 0.5 * 7);
}

// Yesterday's completion is drawn on day 3, the chart's first, and no second point follows. The
// elapsed days are held at 0, not -3.
TEST(GoalBurnup, AWindowInTheFutureIsDrawnAsOfItsFirstDay)
{
    const GoalBurnup b = computeGoalBurnup(
        goalNode(3, 10), refsOf({doneTask(u"a"_s, daysFromToday(-1)), estimatedTask(u"b"_s)}), kNow);
    EXPECT_EQ(b.chartStart, QDate(2024, 3, 16));
    EXPECT_EQ(b.points, pointsOf({{3, 0.5}}));
    EXPECT_EQ(b.elapsedDays, 0);
    EXPECT_FALSE(b.weeklyRate);
}

// Without the end there are no planned days and no rate needed, and the chart runs to today.
TEST(GoalBurnup, AnEndBeforeTheStartIsDropped)
{
    const GoalBurnup b = computeGoalBurnup(goalNode(-5, -8), refsOf({estimatedTask(u"a"_s)}), kNow);
    EXPECT_EQ(b.startDay, QDate(2024, 3, 8));
    EXPECT_FALSE(b.endDay);
    EXPECT_FALSE(b.plannedDays);
    EXPECT_FALSE(b.neededWeeklyRate);
    EXPECT_EQ(b.chartEnd, QDate(2024, 3, 13));
}

// The finished subtask does not touch the line of a manual goal, yet it is still listed in
// recentDone.
TEST(GoalBurnup, ManualAndMetricGoalsDrawAStraightLineToToday)
{
    Node manual = goalNode(-7, 10, "manual");
    manual.goalCurrent = 35;
    const GoalBurnup m = computeGoalBurnup(manual, refsOf({doneTask(u"ignored"_s, daysFromToday(-1))}), kNow);
    EXPECT_FALSE(m.isSubtasks);
    EXPECT_EQ(m.points, pointsOf({{-7, 0}, {0, 0.35}}));
    EXPECT_DOUBLE_EQ(*m.weeklyRate, 0.35);
    EXPECT_DOUBLE_EQ(*m.projectedAtEnd, 0.05 * 10 + 0.35);
    // 0.65 left at 0.05 a day is 13 days, though the division lands a trace above 13.
    EXPECT_EQ(m.projectedFinish, QDate(2024, 3, 26));
    ASSERT_EQ(m.recentDone.size(), 1);

    // 30 of 20 is clamped to 1, and a reached goal has nothing left to need or project.
    Node metric = goalNode(-10, 10, "metric");
    metric.goalCurrent = 30;
    metric.goalTarget = 20;
    const GoalBurnup reached = computeGoalBurnup(metric, {}, kNow);
    EXPECT_DOUBLE_EQ(reached.current, 1);
    EXPECT_FALSE(reached.neededWeeklyRate);
    EXPECT_FALSE(reached.projectedAtEnd);
    EXPECT_FALSE(reached.projectedFinish);
}

TEST(GoalBurnup, ASlowRateProjectsNoFinish)
{
    Node slow = goalNode(-100, {}, "manual");
    slow.goalCurrent = 1;
    // 0.01 in 100 days leaves 9900 days to go.
    const GoalBurnup b = computeGoalBurnup(slow, {}, kNow);
    // The rate is positive, so it is the limit of 3650 days that suppresses the finish.
    EXPECT_GT(*b.weeklyRate, 0);
    EXPECT_FALSE(b.projectedFinish);
}

TEST(GoalBurnup, ListsTheFiveNewestDoneSubtasks)
{
    QList<Node> subtasks;
    for (int i = 0; i < 7; ++i)
        subtasks.append(doneTask(QStringLiteral("t%1").arg(i), daysFromToday(-i)));
    const GoalBurnup b = computeGoalBurnup(goalNode(-10, 10), refsOf(subtasks), kNow);
    // The parentheses around the list keep its commas from splitting the macro's arguments.
    EXPECT_EQ(idsOf(b.recentDone), (QStringList {u"t0"_s, u"t1"_s, u"t2"_s, u"t3"_s, u"t4"_s}));
    EXPECT_DOUBLE_EQ(b.current, 1);
    EXPECT_FALSE(b.projectedFinish);
}
