/*
 * Follows the day log from single plan changes up to the finished review of a whole day. The first
 * tests check recording, updating, quarter-hour steps and the due rule on small hand-made logs.
 * The fixture then replays one day through the same log functions and builds a stored plan and
 * nodes beside it, with tasks chosen to reach the different outcomes. Its tests read the log or
 * call review(), which uses the members as they are at that moment, so a test may alter the log
 * first. The closing tests cover a day without midnight, an empty day and a log with a repeated
 * task.
 */
#include "functions/day_review.h"

#include "functions/date_utils.h"
#include "models/daily_band_entry.h"
#include "testing/case_name.h"
#include "testing/moments.h"
#include "testing/node_fixture.h"
#include "testing/time_zone.h"

#include <gtest/gtest.h>

namespace kirt {
namespace {

using namespace Qt::StringLiterals;
using testing::idsOf;
using testing::localAt;

// Fills the entry by position, so the argument order has to follow the field order of DayLogEntry.
DayLogEntry line(const QString &id, qint64 added, std::optional<qint64> removed = std::nullopt, qint64 carried = 0,
    bool moved = false, bool parked = false)
{
    return {id, added, removed, carried, moved, parked};
}

DailyBandEntry planned(const QString &id)
{
    DailyBandEntry entry;
    entry.id = id;
    return entry;
}

TEST(DayLogRecord, RemovalsAreClearedOnReturnAndKeepTheirFirstMinute)
{
    QList<DayLogEntry> log = dayLogRecord({}, {}, {u"A"_s}, 540);
    // A is in both lists and keeps its line untouched; only B gets a new one.
    log = dayLogRecord(log, {u"A"_s}, {u"A"_s, u"B"_s}, 600);
    EXPECT_EQ(log, (QList<DayLogEntry> {line(u"A"_s, 540), line(u"B"_s, 600)}));
    log = dayLogRecord(log, {u"A"_s, u"B"_s}, {u"A"_s}, 615);
    EXPECT_EQ(log[1], line(u"B"_s, 600, 615));
    // A stale plan that still lists B does not move its first removal.
    EXPECT_EQ(dayLogRecord(log, {u"A"_s, u"B"_s}, {u"A"_s}, 700)[1], line(u"B"_s, 600, 615));
    // The return at 630 clears the removal but leaves addedMin at 600: a line remembers the first
    // adding, not the latest.
    log = dayLogRecord(log, {u"A"_s}, {u"A"_s, u"B"_s}, 630);
    EXPECT_EQ(log[1], line(u"B"_s, 600));
}

TEST(DayLogRecord, NewIdsInPlanOrderAndUnloggedRemovals)
{
    // A day ahead logs its tasks at minute 0; a past day records removals at 1439.
    const QList<DayLogEntry> ahead = dayLogRecord({}, {}, {u"B"_s, u"A"_s}, 0);
    // B stays before A, as planned; the lines are not sorted by id.
    EXPECT_EQ(ahead, (QList<DayLogEntry> {line(u"B"_s, 0), line(u"A"_s, 0)}));
    // B already has a line, and its carried count and moved flag must survive the removal. C was
    // planned without a line, so one is created with addedMin 0.
    const QList<DayLogEntry> past = dayLogRecord({line(u"B"_s, 0, std::nullopt, 2, true)}, {u"B"_s, u"C"_s}, {}, 1439);
    EXPECT_EQ(past, (QList<DayLogEntry> {line(u"B"_s, 0, 1439, 2, true), line(u"C"_s, 0, 1439)}));
}

TEST(DayLog, UpdateChangesOrCreatesTheLineAndTaskIdsSkipBreaks)
{
    const QList<DayLogEntry> log {line(u"A"_s, 540)};
    // Raises the count from the entry it is given, so the result also shows whether the stored
    // line or a new one was passed in.
    const auto carry = [](const DayLogEntry &e) { return e.copyWith({.carried = e.carried + 1, .moved = true}); };
    EXPECT_EQ(dayLogUpdate(log, u"A"_s, carry), (QList<DayLogEntry> {line(u"A"_s, 540, std::nullopt, 1, true)}));
    // B has no line, so the change works on a new entry and the result goes to the end.
    EXPECT_EQ(dayLogUpdate(log, u"B"_s, carry),
        (QList<DayLogEntry> {line(u"A"_s, 540), line(u"B"_s, 0, std::nullopt, 1, true)}));
    EXPECT_EQ(dayLogEntryOf(log, u"A"_s), line(u"A"_s, 540));
    EXPECT_EQ(dayLogEntryOf(log, u"B"_s), std::nullopt);

    // The break and the second A disappear; the first occurrence sets the order.
    EXPECT_EQ(dayLogTaskIds({planned(u"A"_s), planned(u"break:1"_s), planned(u"C"_s), planned(u"A"_s)}),
        (QStringList {u"A"_s, u"C"_s}));
}

TEST(DayReviewTimeline, QuarterHoursOfAddingAndRemoving)
{
    // 540 and 548 share the step at 540, while 560 falls into the one at 555.
    EXPECT_EQ(dayReviewTimeline({line(u"a"_s, 540), line(u"b"_s, 548), line(u"c"_s, 560)}),
        (QList<DayReviewStep> {{540, 2, 0}, {555, 1, 0}}));
    // -5 and 0 both land in step 0, as does the removal at 14. The removal at 700 is not counted
    // because b was moved, so step 690 holds only the one at 701.
    EXPECT_EQ(dayReviewTimeline({line(u"a"_s, -5, 14), line(u"b"_s, 0, 700, 0, true), line(u"c"_s, 20, 701)}),
        (QList<DayReviewStep> {{0, 2, 1}, {15, 1, 0}, {690, 0, 1}}));
    EXPECT_TRUE(dayReviewTimeline({}).isEmpty());
}

// One combination of clock time and day states; due is the expected offset, empty when no review
// is due.
struct DueCase {
    const char *name;
    bool enabled;
    int hour, minute;
    bool todayEmpty, todayReviewed, yesterdayEmpty, yesterdayReviewed;
    std::optional<int> due;
};

class DayReviewDue : public ::testing::TestWithParam<DueCase> { };

TEST_P(DayReviewDue, TodayFromTheReviewMinuteElseYesterday)
{
    const auto &c = GetParam();
    // 1080 is 18:00, so the cases at 17:59 and 18:00 sit on both sides of the limit.
    EXPECT_EQ(dayReviewDueOffset(c.enabled, localAt(2025, 3, 5, c.hour, c.minute), 1080, c.todayEmpty, c.todayReviewed,
                  c.yesterdayEmpty, c.yesterdayReviewed),
        c.due);
}

// With both days open, the clock alone decides between -1 and 0. A closed today falls back to
// yesterday, and the disabled case has both days open, so only the switch can silence it.
INSTANTIATE_TEST_SUITE_P(DayReview, DayReviewDue,
    ::testing::Values(DueCase {"Disabled", false, 20, 0, false, false, false, false, std::nullopt},
        DueCase {"BeforeTheMinuteYesterdayOpen", true, 17, 59, false, false, false, false, -1},
        DueCase {"AtTheMinuteToday", true, 18, 0, false, false, false, false, 0},
        DueCase {"TodayClosedYesterdayOpen", true, 18, 0, false, true, false, false, -1},
        DueCase {"TodayEmptyYesterdayClosed", true, 21, 0, true, false, false, true, std::nullopt},
        DueCase {"BeforeTheMinuteYesterdayEmpty", true, 17, 59, false, false, true, false, std::nullopt}),
    testing::CaseName());

// ---- A day followed from planning to review -----------------------------------------------

Node task(const QString &id, qint64 estimate, std::optional<QDateTime> completedAt = std::nullopt)
{
    Node node = testing::openTask(id, localAt(2025, 3, 1));
    node.title = u"Task "_s + id;
    node.estimateMin = estimate;
    // Status and completion time are set together because the review takes a task as done only
    // with both.
    if (completedAt) {
        node.status = u"done"_s;
        node.completedAt = completedAt;
    }
    return node;
}

// A planned day from 08:00 on, where each letter stands for one course a task can take. SetUp
// builds the log by replaying changes, so these tests also depend on dayLogRecord and dayLogUpdate
// working together.
class DayFollowed : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QStringList morning {u"A"_s, u"B"_s, u"C"_s, u"H"_s, u"J"_s, u"E"_s, u"I"_s, u"L"_s, u"N"_s};
        QStringList plan = morning;
        // Hands the current plan over as the before list and then replaces it. The order matters:
        // updating plan first would make both lists equal and record nothing.
        const auto change = [&](const QStringList &next, qint64 minute) {
            log = dayLogRecord(log, plan, next, minute);
            plan = next;
        };
        // Works on a copy, so plan still holds the task when change compares the two lists.
        const auto without = [&](const QString &id) {
            QStringList next = plan;
            next.removeAll(id);
            return next;
        };
        // 480 is 08:00; all nine morning tasks enter with the same minute.
        change(morning, 480);
        change(plan + QStringList {u"D"_s}, 550); // add
        change(without(u"C"_s), 600);             // remove
        change(without(u"D"_s), 620);             // remove …
        change(plan + QStringList {u"D"_s}, 660); // … and add again
        change(without(u"J"_s), 700);             // dropped
        // B is taken off first and marked as parked afterwards, whereas E below is marked as moved
        // before it leaves. Both orders must end as open tasks.
        change(without(u"B"_s), 720);             // parked back to the pool from the review
        log = dayLogUpdate(
            log, u"B"_s, [](const DayLogEntry &e) { return e.copyWith({.moved = false, .parked = true}); });
        log = dayLogUpdate(
            log, u"E"_s, [](const DayLogEntry &e) { return e.copyWith({.moved = true, .parked = false}); });
        // E's moved flag was set above and has to outlast this recording.
        change(without(u"E"_s), 780); // carried over to tomorrow
        // Minute 869 is 14:29, and H is completed at 14:30, the last removal that still counts as
        // done on the plan.
        change(without(u"H"_s), 869); // taken off a minute before its completion

        // The stored plan also holds a task no log line knows (planned on another device) and
        // a break.
        for (const QString &id : plan)
            entries.append(planned(id));
        // Only in the stored plan and not in the log, so the review has to supply a new line for
        // K.
        entries.append(planned(u"K"_s));
        entries.append(planned(u"break:1"_s));

        // Minute 870, the reference for the removals of C and H.
        const QDateTime afternoon = localAt(2025, 3, 5, 14, 30);
        nodes
            = {task(u"A"_s, 30, afternoon), task(u"B"_s, 20), task(u"C"_s, 15, afternoon), task(u"D"_s, 45, afternoon),
                task(u"E"_s, 10), task(u"F"_s, 25, localAt(2025, 3, 5, 15, 0)),            // never planned, top level
                task(u"G"_s, 5, localAt(2025, 3, 5, 15, 0)),                               // never planned, a subtask
                task(u"H"_s, 60, afternoon), task(u"I"_s, 90, localAt(2025, 3, 4, 16, 0)), // done the day before
                task(u"J"_s, 40), task(u"K"_s, 50), task(u"L"_s, 35, localAt(2025, 3, 6, 9, 0)), // done the day after
                task(u"N"_s, 5, afternoon)};
        // The positions follow the list above: 6 is G and 12 is N. A task inserted before them
        // would shift these changes to the wrong node.
        nodes[6].parentId = u"A"_s;
        // N is planned, logged and done, so only its kind keeps it out of the review.
        testing::setKind(nodes[12], u"note"_s);
    }

    DayReview review() const
    {
        // The estimate serves as the minutes of a task, with 0 for none, which lets the totals
        // below be added up by hand.
        return dayReview(
            localAt(2025, 3, 5), entries, log, [](const Node &n) { return n.estimateMin.value_or(0); }, nodes);
    }

    QList<DayLogEntry> log;
    QList<DailyBandEntry> entries;
    QList<Node> nodes;
};

TEST_F(DayFollowed, LogRecordsEveryChange)
{
    // D left at 620 and came back at 660; neither minute remains in its line.
    EXPECT_EQ(dayLogEntryOf(log, u"D"_s), line(u"D"_s, 550));
    EXPECT_EQ(dayLogEntryOf(log, u"C"_s), line(u"C"_s, 480, 600));
    EXPECT_EQ(dayLogEntryOf(log, u"B"_s), line(u"B"_s, 480, 720, 0, false, true));
    EXPECT_EQ(dayLogEntryOf(log, u"E"_s), line(u"E"_s, 480, 780, 0, true));
    EXPECT_EQ(dayLogEntryOf(log, u"H"_s), line(u"H"_s, 480, 869));
    // Encoding and decoding must keep removals and flags, here with lines that have them and lines
    // that do not.
    EXPECT_EQ(dayLogDecode(dayLogEncode(log)), log);
}

TEST_F(DayFollowed, ReviewSortsEveryTask)
{
    const DayReview r = review();
    // The order is that of the log, not of the nodes: D joined at 550 and so follows H.
    EXPECT_EQ(idsOf(r.donePlanned), (QStringList {u"A"_s, u"H"_s, u"D"_s}));
    // C left at 600, long before its completion at 870. F comes from the pass over unplanned
    // tasks, while the subtask G is not listed.
    EXPECT_EQ(idsOf(r.doneUnplanned), (QStringList {u"C"_s, u"F"_s}));
    QStringList open;
    for (const DayReviewOpen &o : r.open)
        open.append(o.node.id);
    // L was done only the next day and so is open for this one. K comes last because log ids go
    // before ids known only to the plan; I, done the day before, is in no list.
    EXPECT_EQ(open, (QStringList {u"B"_s, u"E"_s, u"L"_s, u"K"_s}));
    EXPECT_TRUE(r.open[0].logEntry.parked);
    EXPECT_TRUE(r.open[1].logEntry.moved);
    EXPECT_EQ(r.open[3].logEntry, line(u"K"_s, 0));
    EXPECT_EQ(idsOf(r.dropped), QStringList {u"J"_s});
    // A, B, H, E, L, D and K make 250 minutes. Neither J, which was dropped, nor C, which was done
    // off the plan, is part of it.
    EXPECT_EQ(r.plannedMinutes, 30 + 20 + 60 + 10 + 35 + 45 + 50);
    // A, C, H, D and F make 175 minutes, planned or not.
    EXPECT_EQ(r.doneMinutes, 30 + 15 + 60 + 45 + 25);
    EXPECT_FALSE(r.isEmpty());
}

TEST_F(DayFollowed, TimelineCountsAdditionsAndUncarriedRemovals)
{
    EXPECT_EQ(
        review().timeline, (QList<DayReviewStep> {{480, 9, 0}, {540, 1, 0}, {600, 0, 1}, {690, 0, 1}, {855, 0, 1}}));
}

TEST_F(DayFollowed, TakenOffTwoMinutesBeforeCompletionIsUnplanned)
{
    // One minute earlier than in SetUp: 868 is below 870 - 1, so H changes lists.
    log = dayLogUpdate(log, u"H"_s, [](const DayLogEntry &e) { return e.copyWith({.removedMin = 868}); });
    const DayReview r = review();
    EXPECT_EQ(idsOf(r.donePlanned), (QStringList {u"A"_s, u"D"_s}));
    EXPECT_EQ(idsOf(r.doneUnplanned), (QStringList {u"C"_s, u"H"_s, u"F"_s}));
    // The done total stays at 175, since H only moves from one done list to the other.
    EXPECT_EQ(r.doneMinutes, 30 + 15 + 60 + 45 + 25);
}

TEST(DayReview, ATaskDoneTheDayAfterAClockChangeAtMidnightStaysOnTheDayBefore)
{
    // Havana's clock jumps from midnight to 1:00 on 9 March 2025: that day has no midnight.
    testing::ScopedTimeZone havana("America/Havana");
    const QDate planDay(2025, 3, 8);
    const Node doneNextDay = task(u"A"_s, 30, localAt(2025, 3, 9, 10));
    const DayReview r = dayReview(
        localMidnight(planDay), {planned(u"A"_s)}, {line(u"A"_s, 480)}, [](const Node &) { return 30; }, {doneNextDay});
    // The completion's day starts at 01:00 on the 9th, later than the start of the 8th, so the
    // task must not count as done before the plan day and vanish.
    EXPECT_EQ(r.open.size(), 1) << "done after the day, so still open for it";
    EXPECT_EQ(r.plannedMinutes, 30);
    EXPECT_EQ(localMidnight(QDate(2025, 3, 9)), localAt(2025, 3, 9, 1));
}

TEST(DayReview, EmptyDayAndALogLineListedOnce)
{
    EXPECT_TRUE(dayReview(localAt(2025, 3, 5), {}, {}, [](const Node &) { return 10; }, {}).isEmpty());

    // A log that names a task twice reviews it once, from its last line.
    const QList<DayLogEntry> doubled {line(u"A"_s, 480), line(u"A"_s, 480, 500)};
    const DayReview r
        = dayReview(localAt(2025, 3, 5), {}, doubled, [](const Node &) { return 10; }, {task(u"A"_s, 10)});
    EXPECT_TRUE(r.open.isEmpty());
    // The last line has a removal without moved or parked, so A is dropped. Judged by the first
    // line it would be open and add 10 planned minutes.
    EXPECT_EQ(idsOf(r.dropped), QStringList {u"A"_s});
    EXPECT_EQ(r.plannedMinutes, 0);
}

} // namespace
} // namespace kirt
