/*
 * Checks the weekly throughput summary, the factors drawn from it, the Monday arithmetic and the
 * scaling of minutes by pace against values worked out by hand. A throughput case hands
 * computeThroughput a list of nodes, a free-minutes function and the fixed moment kNow, then reads
 * the weeks, days and factors of the result. In that result index 0 is the week of kNow and index
 * 1 the week of Monday 4 March, which is wholly past, so tasks put there are not cut off by today.
 * The clamp bounds and the pace rules run as tables of cases.
 */
#include "functions/throughput.h"

#include "models/node.h"
#include "testing/case_name.h"
#include "testing/node_fixture.h"

#include <gtest/gtest.h>

using namespace kirt;
using namespace kirt::testing;
using namespace Qt::StringLiterals;

namespace {

// Wednesday 13 March 2024; the current week starts on Monday the 11th and the window on
// Monday 25 December 2023.
const QDateTime kNow = localAt(2024, 3, 13, 10);

// Gives each day the same free minutes, so that a ratio follows from the done minutes alone: 80
// done against 100 free is 0.8.
FreeMinutesOn constantFree(qint64 minutes)
{
    return [minutes](const QDate &) { return minutes; };
}

// A task of `minutes` completed at 15:00 on each of the dates.
QList<Node> doneOn(const QList<QDate> &dates, qint64 minutes)
{
    QList<Node> nodes;
    // The list size before each append numbers the task, t0, t1 and so on, so a date given twice
    // yields two distinct tasks on one day.
    for (const QDate &date : dates)
        nodes.append(doneTask(QStringLiteral("t%1").arg(nodes.size()), QDateTime(date, QTime(15, 0)), minutes));
    return nodes;
}

} // namespace

TEST(Throughput, WithoutCompletionsHasTwelveEmptyWeeksAndTheNeutralFactor)
{
    const ThroughputSummary summary = computeThroughput(constantFree(480), {}, kNow);
    ASSERT_EQ(summary.weeks.size(), 12);
    EXPECT_EQ(summary.weeks.first().weekStart, QDate(2024, 3, 11));
    // Eleven weeks, or 77 days, before 11 March: 11 days back to 29 February, 29 to 31 January, 31
    // to 31 December and 6 more.
    EXPECT_EQ(summary.weeks.last().weekStart, QDate(2023, 12, 25));
    for (const ThroughputWeek &week : summary.weeks) {
        EXPECT_EQ(week.weekStart.dayOfWeek(), 1);
        EXPECT_TRUE(week.days.isEmpty());
        // No data must give no ratio. A ratio of 0 would instead read as a week in which planned
        // time passed and nothing was completed.
        EXPECT_FALSE(week.ratio());
    }
    EXPECT_EQ(summary.dataDays, 0);
    EXPECT_FALSE(summary.rawFactor());
    EXPECT_FALSE(summary.previewFactor());
    // A pace of exactly 1 makes pacedMinutes return its input, so a user without history gets
    // plans with unscaled estimates.
    EXPECT_EQ(summary.appliedFactor(), 1.0);
    EXPECT_FALSE(summary.trend());
    EXPECT_FALSE(summary.isBounded());
}

TEST(Throughput, CountsOnlyPastDaysOfTheTwelveWeeks)
{
    // In order: today, tomorrow, the last day before the window, the first day in it, and
    // yesterday twice. Only the last three may count.
    QList<Node> nodes = doneOn({QDate(2024, 3, 13), QDate(2024, 3, 14), QDate(2023, 12, 24), QDate(2023, 12, 25),
                                   QDate(2024, 3, 12), QDate(2024, 3, 12)},
        30);
    // Records the dates asked for. The check below compares the list in order, so it also pins the
    // newest day first and a single call for 12 March, which has two tasks.
    QList<QDate> asked;
    const ThroughputSummary summary = computeThroughput(
        [&asked](const QDate &date) {
            asked.append(date);
            return qint64(300);
        },
        refsOf(nodes), kNow);

    // Today, tomorrow and the Sunday before the window are left out; the free minutes are
    // asked only for the days with completions.
    EXPECT_EQ(asked, (QList<QDate> {QDate(2024, 3, 12), QDate(2023, 12, 25)}));
    const ThroughputWeek &current = summary.weeks.first();
    ASSERT_EQ(current.days.size(), 1);
    EXPECT_EQ(current.days[0].date, QDate(2024, 3, 12));
    EXPECT_EQ(current.days[0].doneMinutes, 60);
    EXPECT_EQ(current.days[0].tasks.size(), 2);
    EXPECT_EQ(current.taskCount, 2);
    // Two tasks of 30 minutes against 300 free. An empty optional is unequal to 0.2, so this also
    // proves that a ratio exists.
    EXPECT_EQ(current.days[0].ratio(), 0.2);
    ASSERT_EQ(summary.weeks.last().days.size(), 1);
    EXPECT_EQ(summary.weeks.last().days[0].date, QDate(2023, 12, 25));
    EXPECT_EQ(summary.dataDays, 2);
    EXPECT_EQ(summary.freeMinutes, 600);
}

TEST(Throughput, ListsDaysNewestFirstWithTasksInNodeOrder)
{
    // "b" and "c" share 4 March. "c" was completed an hour earlier but stands later in the list,
    // which tells node order apart from order by time.
    QList<Node> nodes {doneTask(u"b"_s, localAt(2024, 3, 4, 9), 10), doneTask(u"a"_s, localAt(2024, 3, 6, 9), 20),
        doneTask(u"c"_s, localAt(2024, 3, 4, 8), -5)};
    const ThroughputSummary summary = computeThroughput(constantFree(100), refsOf(nodes), kNow);
    const ThroughputWeek &week = summary.weeks[1];
    EXPECT_EQ(week.weekStart, QDate(2024, 3, 4));
    ASSERT_EQ(week.days.size(), 2);
    EXPECT_EQ(week.days[0].date, QDate(2024, 3, 6));
    EXPECT_EQ(week.days[1].date, QDate(2024, 3, 4));
    EXPECT_EQ(week.days[1].tasks, (QList<ThroughputTask> {{u"b"_s, 10}, {u"c"_s, 0}}));
    // 20 + 10, the estimate of -5 counting as 0. Against two days of 100 free minutes that makes
    // 30 / 200 = 0.15.
    EXPECT_EQ(week.doneMinutes, 30);
    EXPECT_EQ(week.freeMinutes, 200);
    EXPECT_EQ(week.ratio(), 0.15);
}

TEST(Throughput, DaysWithoutEstimatesOrFreeTimeAreListedButHoldNoData)
{
    Node noEstimate = doneTask(u"n"_s, localAt(2024, 3, 4, 9));
    Node weekend = doneTask(u"w"_s, localAt(2024, 3, 10, 9), 45);
    Node negative = doneTask(u"x"_s, localAt(2024, 3, 5, 9), 45);
    // Sunday the 10th has no free time, the 5th reports -20, and the 4th has 400 free but a task
    // without minutes. Each day lacks one of the two positive values that a data day needs.
    const ThroughputSummary summary = computeThroughput(
        [](const QDate &date) -> qint64 {
            if (date.dayOfWeek() == 7)
                return 0;
            return date.day() == 5 ? -20 : 400;
        },
        refsOf({noEstimate, weekend, negative}), kNow);
    const ThroughputWeek &week = summary.weeks[1];
    ASSERT_EQ(week.days.size(), 3);
    EXPECT_EQ(week.days[0].date, QDate(2024, 3, 10));
    EXPECT_EQ(week.days[0].freeMinutes, 0);
    // This is 5 March: the -20 from the function is stored as 0, so a negative value cannot reduce
    // any sum.
    EXPECT_EQ(week.days[1].freeMinutes, 0);
    EXPECT_EQ(week.days[2].doneMinutes, 0);
    EXPECT_EQ(week.days[2].freeMinutes, 400);
    EXPECT_FALSE(week.days[2].ratio());
    EXPECT_EQ(week.taskCount, 3);
    EXPECT_EQ(week.dataDays, 0);
    EXPECT_EQ(summary.dataDays, 0);
}

TEST(Throughput, CountsTasksByKindOrFacet)
{
    // The kind says goal, but the task facet is enough to make it count.
    Node goalAsTask = doneTask(u"g"_s, localAt(2024, 3, 4, 9), 30);
    goalAsTask.kind = u"goal"_s;
    goalAsTask.facets = {u"goal"_s, u"task"_s};
    Node note = doneTask(u"n"_s, localAt(2024, 3, 4, 9), 30);
    note.kind = u"note"_s;
    note.facets = {u"note"_s};
    // A completion time alone is not enough: the status is still open, so this node must not
    // count.
    Node open = estimatedTask(u"o"_s, 30);
    open.completedAt = localAt(2024, 3, 4, 9);
    Node doneWithoutTime = doneTask(u"d"_s, localAt(2024, 3, 4, 9), 30);
    // Without a completion time there is no day to file the task under.
    doneWithoutTime.completedAt.reset();
    const ThroughputSummary summary
        = computeThroughput(constantFree(100), refsOf({goalAsTask, note, open, doneWithoutTime}), kNow);
    ASSERT_EQ(summary.weeks[1].days.size(), 1);
    EXPECT_EQ(summary.weeks[1].days[0].tasks, (QList<ThroughputTask> {{u"g"_s, 30}}));
}

// A completion at 00:30 in Berlin is 23:30 of the day before in UTC, as a tombstone keeps it.
TEST(Throughput, FilesACompletionUnderItsLocalDate)
{
    const ThroughputSummary summary
        = computeThroughput(constantFree(100), refsOf({doneTask(u"t"_s, utcAt(2024, 3, 4, 23, 30), 10)}), kNow);
    ASSERT_EQ(summary.weeks[1].days.size(), 1);
    // Holds only where local time is at least half an hour ahead of UTC on that date, as it is in
    // Berlin.
    EXPECT_EQ(summary.weeks[1].days[0].date, QDate(2024, 3, 5));
}

TEST(Throughput, TheFifthDataDaySwitchesTheAppliedFactorOn)
{
    // Monday to Friday of one week, so the week's own ratio is the raw factor whatever its weight:
    // 4 * 80 / 400 and 5 * 80 / 500 are both 0.8.
    const QList<QDate> days {
        QDate(2024, 3, 4), QDate(2024, 3, 5), QDate(2024, 3, 6), QDate(2024, 3, 7), QDate(2024, 3, 8)};
    const ThroughputSummary four = computeThroughput(constantFree(100), refsOf(doneOn(days.mid(0, 4), 80)), kNow);
    EXPECT_EQ(four.dataDays, 4);
    EXPECT_DOUBLE_EQ(*four.previewFactor(), 0.8);
    // The preview already shows 0.8, but four data days are one short of minDataDays, so planning
    // stays neutral.
    EXPECT_EQ(four.appliedFactor(), 1.0);

    const ThroughputSummary five = computeThroughput(constantFree(100), refsOf(doneOn(days, 80)), kNow);
    EXPECT_EQ(five.dataDays, 5);
    EXPECT_DOUBLE_EQ(five.appliedFactor(), 0.8);
    EXPECT_FALSE(five.isBounded());
}

// A row of the clamp table: one task of doneMinutes on each of `days` consecutive days from 4
// March, at 100 free minutes a day. More than nine days would reach 13 March, which is today and
// not counted.
struct BoundCase {
    const char *name;
    int days;
    qint64 doneMinutes;
    double preview;
    double applied;
    bool bounded;
};

class ThroughputBounds : public ::testing::TestWithParam<BoundCase> { };

TEST_P(ThroughputBounds, ClampTheFactorAndApplyItOnlyWithEnoughData)
{
    const BoundCase c = GetParam();
    QList<QDate> dates;
    for (int i = 0; i < c.days; ++i)
        dates.append(QDate(2024, 3, 4).addDays(i));
    const ThroughputSummary summary = computeThroughput(constantFree(100), refsOf(doneOn(dates, c.doneMinutes)), kNow);
    EXPECT_DOUBLE_EQ(*summary.previewFactor(), c.preview) << c.name;
    EXPECT_DOUBLE_EQ(summary.appliedFactor(), c.applied) << c.name;
    EXPECT_EQ(summary.isBounded(), c.bounded) << c.name;
}

// 200 / 100 = 2.0 is cut to 1.25 and 10 / 100 = 0.1 is raised to 0.25. With four days the preview
// is clamped alike, yet 1.0 is applied, so the result does not count as bounded.
INSTANTIATE_TEST_SUITE_P(Throughput, ThroughputBounds,
    ::testing::Values(BoundCase {"fast_with_data", 5, 200, 1.25, 1.25, true},
        BoundCase {"slow_with_data", 5, 10, 0.25, 0.25, true},
        BoundCase {"fast_without_data", 4, 200, 1.25, 1.0, false},
        BoundCase {"slow_without_data", 4, 10, 0.25, 1.0, false},
        BoundCase {"inside_the_bounds", 6, 50, 0.5, 0.5, false}),
    CaseName());

TEST(Throughput, WeighsTheFourNewestWeeksWithDataAndSkipsEmptyOnes)
{
    // Ratios per week, newest first: none (current week), 0.5, none, 1.0, 0.25, 0.75, 0.1.
    QList<Node> nodes;
    // Each date below is a Monday, so a call fills one week with one data day; at 100 free
    // minutes, 50 done makes that week's ratio 0.5.
    const auto add = [&nodes](const QDate &date, qint64 minutes) {
        nodes.append(doneTask(QStringLiteral("t%1").arg(nodes.size()), QDateTime(date, QTime(12, 0)), minutes));
    };
    add(QDate(2024, 3, 4), 50);
    add(QDate(2024, 2, 19), 100);
    add(QDate(2024, 2, 12), 25);
    add(QDate(2024, 2, 5), 75);
    add(QDate(2024, 1, 29), 10);
    const ThroughputSummary summary = computeThroughput(constantFree(100), refsOf(nodes), kNow);
    const QList<ThroughputWeek> weighted = summary.weightedWeeks();
    ASSERT_EQ(weighted.size(), 4);
    EXPECT_EQ(weighted[0].weekStart, QDate(2024, 3, 4));
    EXPECT_EQ(weighted[1].weekStart, QDate(2024, 2, 19));
    // Four weeks are already taken here, so the week of 29 January with its 0.1 must have no
    // influence on the factor.
    EXPECT_EQ(weighted[3].weekStart, QDate(2024, 2, 5));
    // (2 + 3 + 0.5 + 0.75) / 10 = 0.625.
    EXPECT_DOUBLE_EQ(*summary.rawFactor(), (4 * 0.5 + 3 * 1.0 + 2 * 0.25 + 1 * 0.75) / 10);
    // The trend compares neighbours among the weeks with data, 4 March and 19 February, and steps
    // over the empty week between them.
    EXPECT_DOUBLE_EQ(*summary.trend(), 0.5 - 1.0);

    const ThroughputSummary two = computeThroughput(constantFree(100), refsOf(nodes.mid(0, 2)), kNow);
    // The divisor is the sum of the weights in use, 4 + 3, not a fixed 10: 5 / 7 is about 0.714.
    EXPECT_DOUBLE_EQ(*two.rawFactor(), (4 * 0.5 + 3 * 1.0) / 7);
    const ThroughputSummary one = computeThroughput(constantFree(100), refsOf(nodes.mid(0, 1)), kNow);
    EXPECT_DOUBLE_EQ(*one.rawFactor(), 0.5);
    EXPECT_FALSE(one.trend());
}

TEST(Throughput, MondayOfCarriesAcrossMonthAndYearEnds)
{
    EXPECT_EQ(mondayOf(QDate(2024, 3, 13)), QDate(2024, 3, 11));
    EXPECT_EQ(mondayOf(QDate(2024, 3, 11)), QDate(2024, 3, 11));
    // A Sunday closes the week that began six days earlier; it does not open the next one.
    EXPECT_EQ(mondayOf(QDate(2024, 3, 10)), QDate(2024, 3, 4));
    // A Saturday less five days, counted through 29 February of a leap year.
    EXPECT_EQ(mondayOf(QDate(2024, 3, 2)), QDate(2024, 2, 26));
    EXPECT_EQ(mondayOf(QDate(2025, 1, 1)), QDate(2024, 12, 30));
    // The Sunday on which summer time ends in Berlin.
    EXPECT_EQ(mondayOf(QDate(2025, 10, 26)), QDate(2025, 10, 20));
}

struct PaceCase {
    qint64 minutes;
    double pace;
    qint64 paced;
};

class PacedMinutes : public ::testing::TestWithParam<PaceCase> { };

TEST_P(PacedMinutes, ScaleByThePaceRoundingHalvesAway)
{
    const PaceCase c = GetParam();
    EXPECT_EQ(pacedMinutes(c.minutes, c.pace), c.paced) << c.minutes << " at " << c.pace;
}

// The minutes are divided by the pace: 60 / 1.25 = 48. 5 / 2 = 2.5 must give 3, which rules out
// rounding halves to even, and 7 / 2 = 3.5 must give 4, which rules out cutting off the fraction.
INSTANTIATE_TEST_SUITE_P(Throughput, PacedMinutes,
    ::testing::Values(PaceCase {30, 0.5, 60}, PaceCase {60, 1.25, 48}, PaceCase {45, 1.0, 45}, PaceCase {0, 0.5, 0},
        PaceCase {-10, 0.5, -10}, PaceCase {45, 0.0, 45}, PaceCase {45, -1.0, 45}, PaceCase {5, 2.0, 3},
        PaceCase {7, 2.0, 4}));
