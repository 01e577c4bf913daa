/*
 * Pins the rules of the insights figures with small hand-made node lists, seen from one fixed
 * moment on a Wednesday. Most cases sit on the edge of a window or a tie, with one entry just
 * inside and one just outside, so an off-by-one in the day arithmetic shows up as a wrong count.
 * The outlook tests replace the calendar with simple capacity functions whose sums can be checked
 * by hand. The expected values rely on local dates, and one case names Berlin, so the local time
 * zone matters.
 */
#include "functions/insights.h"

#include "models/node.h"
#include "testing/node_fixture.h"

#include <gtest/gtest.h>

using namespace kirt;
using namespace kirt::testing;
using namespace Qt::StringLiterals;

namespace {

// Wednesday 13 March 2024.
const QDateTime kNow = localAt(2024, 3, 13, 10);

// Starts from a completed task and adds the deadline, the one field computeDeadlineAdherence needs
// beyond those of a done task.
Node doneWithDeadline(const char *id, const QDateTime &completed, const QDateTime &deadline)
{
    Node n = doneTask(QString::fromUtf8(id), completed);
    n.deadline = deadline;
    return n;
}

} // namespace

// The first task is two days late and the one after midnight one day, which gives 3 late days over
// 2 late tasks. Finishing at 23:59 on the deadline's date is on time although the deadline's hour
// has passed, and the task without a deadline is left out of the total.
TEST(DeadlineAdherence, CountsLateDaysByCalendarDate)
{
    const QList<Node> nodes {
        doneWithDeadline("late", localAt(2024, 3, 12, 9), localAt(2024, 3, 10)),
        doneWithDeadline("on the day", localAt(2024, 3, 10, 23, 59), localAt(2024, 3, 10)),
        doneWithDeadline("early", localAt(2024, 3, 1, 9), localAt(2024, 3, 10)),
        // 23:30 UTC is 00:30 of the next day in Berlin: one day late.
        doneWithDeadline("after midnight", utcAt(2024, 3, 10, 23, 30), localAt(2024, 3, 10)),
        doneTask(u"no deadline"_s, localAt(2024, 3, 12, 9)),
    };
    const DeadlineAdherence a = computeDeadlineAdherence(refsOf(nodes), kNow);
    EXPECT_EQ(a.total, 4);
    EXPECT_EQ(a.onTime, 2);
    EXPECT_EQ(a.lateDays, 3);
    EXPECT_DOUBLE_EQ(*a.averageLateDays(), 1.5);
}

// Only the first task is late, by 4 days, so the average is 4 / 1 and not 4 / 3. The same-day task
// alone leaves no late one to divide by, hence no average.
TEST(DeadlineAdherence, AveragesOverTheLateOnesOnly)
{
    const QList<Node> nodes {
        doneWithDeadline("a", localAt(2024, 3, 12, 9), localAt(2024, 3, 8)),
        doneWithDeadline("b", localAt(2024, 3, 12, 9), localAt(2024, 3, 12)),
        doneWithDeadline("c", localAt(2024, 3, 12, 9), localAt(2024, 3, 20)),
    };
    const DeadlineAdherence a = computeDeadlineAdherence(refsOf(nodes), kNow);
    EXPECT_EQ(a, (DeadlineAdherence {3, 2, 4}));
    EXPECT_DOUBLE_EQ(*a.averageLateDays(), 4.0);
    EXPECT_FALSE(computeDeadlineAdherence(refsOf({nodes[1]}), kNow).averageLateDays());
}

// From 20 December to 13 March are 84 days, the last difference accepted, and midnight at the
// start of that day is still inside. That task is 19 days past its deadline of 1 December. The
// completion dated tomorrow is left out although its deadline matches.
TEST(DeadlineAdherence, TheWindowHoldsEightyFiveDaysUpToToday)
{
    const QDateTime deadline = localAt(2023, 12, 1);
    const QList<Node> nodes {
        doneWithDeadline("85 days ago", localAt(2023, 12, 19, 12), deadline),
        doneWithDeadline("84 days ago", localAt(2023, 12, 20, 0, 0), deadline),
        doneWithDeadline("today", localAt(2024, 3, 13, 9), localAt(2024, 3, 13)),
        doneWithDeadline("tomorrow", localAt(2024, 3, 14, 9), localAt(2024, 3, 14)),
    };
    const DeadlineAdherence a = computeDeadlineAdherence(refsOf(nodes), kNow);
    EXPECT_EQ(a.total, 2);
    EXPECT_EQ(a.onTime, 1);
    EXPECT_EQ(a.lateDays, 19);
}

// The current week starts on Monday 11 March and the oldest one on Monday 22 January. Midnight on
// that Monday and 23:59 on the Sunday ending that week both land in index 7, while one minute
// before it is the eighth week back and drops out.
TEST(TaskFlow, CountsCreationsAndCompletionsPerWeek)
{
    Node thisWeek = doneTask(u"this week"_s, localAt(2024, 3, 12, 9));
    thisWeek.createdAt = localAt(2024, 3, 11, 0, 0);
    const Node sevenWeeksAgo = estimatedTask(u"7 weeks"_s, std::nullopt, localAt(2024, 1, 28, 23, 59));
    const Node sevenWeeksAgoMonday = estimatedTask(u"7 weeks monday"_s, std::nullopt, localAt(2024, 1, 22, 0, 0));
    const Node eightWeeksAgo = estimatedTask(u"8 weeks"_s, std::nullopt, localAt(2024, 1, 21, 23, 59));
    const Node future = estimatedTask(u"next week"_s, std::nullopt, localAt(2024, 3, 18, 9));
    Node note = doneTask(u"note"_s, localAt(2024, 3, 12, 9));
    note.kind = u"note"_s;
    note.facets = {u"note"_s};
    // Open again but with its completion time kept: it must not count as completed, and its
    // creation lies far before the window.
    Node reopened = estimatedTask(u"reopened"_s, std::nullopt, localAt(2023, 1, 1));
    reopened.completedAt = localAt(2024, 3, 12, 9);

    const QList<FlowWeek> weeks = computeTaskFlow(
        refsOf({thisWeek, sevenWeeksAgo, sevenWeeksAgoMonday, eightWeeksAgo, future, note, reopened}), kNow);
    ASSERT_EQ(weeks.size(), 8);
    EXPECT_EQ(weeks[0], (FlowWeek {QDate(2024, 3, 11), 1, 1}));
    EXPECT_EQ(weeks[7], (FlowWeek {QDate(2024, 1, 22), 2, 0}));
    for (int j = 1; j < 7; ++j)
        EXPECT_EQ(weeks[j], (FlowWeek {QDate(2024, 3, 11).addDays(-7 * j), 0, 0})) << j;
}

// The sum is 30 + 20. The task without an estimate and the one with -15 add no minutes but are
// counted, which makes 4 tasks. A goal counts through its task facet; the note and the done task
// do not.
TEST(OpenWork, SumsThePositiveEstimatesOfOpenTasks)
{
    Node goalAsTask = estimatedTask(u"g"_s, 20);
    goalAsTask.kind = u"goal"_s;
    goalAsTask.facets = {u"goal"_s, u"task"_s};
    Node note = estimatedTask(u"n"_s, 60);
    note.kind = u"note"_s;
    note.facets = {u"note"_s};
    const QList<Node> nodes {estimatedTask(u"a"_s, 30), estimatedTask(u"b"_s), estimatedTask(u"c"_s, -15), goalAsTask,
        note, doneTask(u"d"_s, kNow, 90)};
    EXPECT_EQ(openWorkOf(refsOf(nodes)), (OpenWork {50, 4}));
}

namespace {

// 300 doable minutes on weekdays, none at weekends.
qint64 weekdays(const QDate &date)
{
    return date.dayOfWeek() <= 5 ? 300 : 0;
}

// The name serves as both id and title; only the deadline and the minutes matter to the rules
// under test.
OutlookItem itemDue(const char *id, const QDateTime &deadline, qint64 minutes)
{
    return OutlookItem {QString::fromUtf8(id), QString::fromUtf8(id), deadline, minutes};
}

} // namespace

// The task count is passed through even when there are no minutes, since tasks without an estimate
// can be open.
TEST(Outlook, WithoutOpenWorkIsDoneToday)
{
    const Outlook outlook = computeOutlook({}, weekdays, 0, 3, kNow);
    EXPECT_EQ(outlook.workDaysNeeded, 0);
    EXPECT_EQ(outlook.finishDate, QDate(2024, 3, 13));
    EXPECT_EQ(outlook.openTasks, 3);
    EXPECT_TRUE(outlook.risks.isEmpty());
}

TEST(Outlook, CountsOnlyDaysWithCapacityUntilTheWorkIsDone)
{
    // Wednesday to Friday give 900 minutes, the weekend nothing, Monday the rest.
    const Outlook outlook = computeOutlook({}, weekdays, 1000, 7, kNow);
    EXPECT_EQ(outlook.openMinutes, 1000);
    EXPECT_EQ(outlook.workDaysNeeded, 4);
    EXPECT_EQ(outlook.finishDate, QDate(2024, 3, 18));
    // Exactly 900 minutes are reached on Friday itself, so the finish does not slip past the
    // weekend to Monday.
    const Outlook exact = computeOutlook({}, weekdays, 900, 7, kNow);
    EXPECT_EQ(exact.finishDate, QDate(2024, 3, 15));
}

// Ten minutes a day over 181 days make 1810. That amount just fits, on the day 180 days ahead, and
// one minute more leaves both the day count and the date empty.
TEST(Outlook, WorkThatHalfAYearCannotAbsorbHasNoFinish)
{
    const Outlook fits = computeOutlook(
        {}, [](const QDate &) { return qint64(10); }, 1810, 1, kNow);
    EXPECT_EQ(fits.workDaysNeeded, 181);
    EXPECT_EQ(fits.finishDate, QDate(2024, 3, 13).addDays(180));
    const Outlook far = computeOutlook(
        {}, [](const QDate &) { return qint64(10); }, 1811, 1, kNow);
    EXPECT_FALSE(far.workDaysNeeded);
    EXPECT_FALSE(far.finishDate);
}

TEST(Outlook, EarlierDeadlinesTakeTheirMinutesFirst)
{
    const auto sixty = [](const QDate &) { return qint64(60); };
    const QDateTime friday = localAt(2024, 3, 15, 17);
    // Given in reverse order; the outlook sorts by deadline.
    const QList<OutlookItem> items {
        itemDue("later", localAt(2024, 3, 20, 9), 200),
        itemDue("first", friday, 120),
        itemDue("second", friday.addSecs(60), 120),
        itemDue("passed", localAt(2024, 3, 12, 9), 5000),
        itemDue("too far", localAt(2024, 9, 10, 9), 5000),
        itemDue("empty", localAt(2024, 3, 13, 9), 0),
    };
    // By 20 March eight days give 480 minutes; the two Friday items took 240, so the last one
    // finds 240 for its 200 and is no risk. Had the passed item used up its 5000, nothing after it
    // would fit.
    const Outlook outlook = computeOutlook(items, sixty, 440, 3, kNow);
    // Up to Friday 180 minutes are doable: the first fits, the second finds 60.
    ASSERT_EQ(outlook.risks.size(), 1);
    EXPECT_EQ(outlook.risks[0], (OutlookRisk {items[2], 120, 60}));

    // The 180th day ahead still counts; the passed and far ones used up nothing.
    const QList<OutlookItem> lastDay {itemDue("last", localAt(2024, 9, 9, 9), 10860)};
    // 181 days of 60 minutes make 10860, so this item fits to the minute and the next one misses
    // by one. The zero open minutes do not matter, as risks are worked out from the items alone.
    EXPECT_TRUE(computeOutlook(lastDay, sixty, 0, 0, kNow).risks.isEmpty());
    const QList<OutlookItem> tooMuch {itemDue("last", localAt(2024, 9, 9, 9), 10861)};
    EXPECT_EQ(computeOutlook(tooMuch, sixty, 0, 0, kNow).risks.size(), 1);
}

TEST(MostPostponed, TakesTheFiveMostPostponedOpenTasksTiesByTitle)
{
    QList<Node> nodes;
    const auto add = [&nodes](const char *title, qint64 count, const char *status = "open") {
        Node n = estimatedTask(QString::fromUtf8(title));
        n.deferCount = count;
        n.status = QString::fromUtf8(status);
        nodes.append(n);
    };
    add("delta", 2);
    add("alpha", 5);
    add("charlie", 2);
    add("bravo", 2);
    add("echo", 1);
    add("foxtrot", 1);
    add("never", 0);
    add("finished", 9, "done");
    // The three with a count of 2 come in by title, and echo beats foxtrot for the fifth place the
    // same way. The done task is left out despite the highest count.
    EXPECT_EQ(idsOf(mostPostponed(refsOf(nodes))),
        (QStringList {u"alpha"_s, u"bravo"_s, u"charlie"_s, u"delta"_s, u"echo"_s}));
    EXPECT_TRUE(mostPostponed({}).isEmpty());

    // Tasks alike in count and title keep their order in the list.
    QList<Node> twins;
    for (const QString &id : {u"first"_s, u"second"_s, u"third"_s}) {
        Node n = estimatedTask(id);
        n.title = u"Same"_s;
        n.deferCount = 1;
        twins.append(n);
    }
    // partial_sort is not stable by itself, so this order depends on the list position used as the
    // last tie-break.
    EXPECT_EQ(idsOf(mostPostponed(refsOf(twins))), (QStringList {u"first"_s, u"second"_s, u"third"_s}));
}

// The completion on 14 February lies 28 days back and still counts, which brings the first project
// to 60; the one on 13 February lies 29 back and does not. The work without a project (20 + 25)
// ties with the second project at 45 and stays ahead because it appeared first. The third project
// has no row: one task has no estimate and the other is open.
TEST(ProjectTime, SumsRecentEstimatesPerProjectLargestFirst)
{
    const auto withProject = [](Node n, const char *project) {
        n.projectId = QString::fromUtf8(project);
        return n;
    };
    const QList<Node> nodes {
        withProject(doneTask(u"a1"_s, localAt(2024, 3, 12, 9), 30), "proj-a"),
        doneTask(u"none1"_s, localAt(2024, 3, 12, 9), 20),
        withProject(doneTask(u"b1"_s, localAt(2024, 3, 11, 9), 45), "proj-b"),
        withProject(doneTask(u"a2"_s, localAt(2024, 2, 14, 9), 30), "proj-a"),
        withProject(doneTask(u"too old"_s, localAt(2024, 2, 13, 23, 59), 600), "proj-b"),
        withProject(doneTask(u"no estimate"_s, localAt(2024, 3, 12, 9)), "proj-c"),
        withProject(estimatedTask(u"open"_s, 500), "proj-c"),
        doneTask(u"none2"_s, localAt(2024, 3, 13, 9), 25),
    };
    const auto keyOf = [](const Node &n) { return n.projectId; };
    const QList<ProjectTime> rows = computeProjectTime(refsOf(nodes), keyOf, kNow);
    EXPECT_EQ(rows, (QList<ProjectTime> {{u"proj-a"_s, 60}, {std::nullopt, 45}, {u"proj-b"_s, 45}}));
}
