/*
 * Checks the attention scoring of a task node: the points its dates and other signs earn, the
 * total they add up to, the lane it falls in and the schedule marks it gets. Most checks are
 * tables: a parameterised test builds an open task at a fixed moment, sets the fields named in its
 * case and compares the outcome with numbers worked out by hand. The score has a deadline side and
 * a work side, and the larger one becomes the total. Days are counted on the local calendar, so
 * the expected values need Berlin as the local time zone.
 */
#include "functions/attention.h"

#include "models/node.h"
#include "testing/case_name.h"
#include "testing/node_fixture.h"
#include "testing/test_clock.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using kirt::testing::CaseName;
using kirt::testing::dayAt;
using kirt::testing::localAt;
using kirt::testing::openTask;

namespace kirt {
namespace {

// Wednesday, 13 May 2026, 10:00 in Berlin.
const QDateTime kNow = localAt(2026, 5, 13, 10, 0);

// ---- Deadline and work-on points ------------------------------------------------------------

struct DayPointsCase {
    // Names the generated test, which CaseName takes from the case.
    const char *name;
    // Calendar days from now to the date: 0 is today, negative is past, positive is ahead.
    qint64 days;
    double points;
};

class DeadlinePoints : public ::testing::TestWithParam<DayPointsCase> { };

// With only a deadline set, the total must equal the deadline points, which shows that nothing
// else adds to that side. The work-on day count has to stay unset rather than become 0, because 0
// would mean today.
TEST_P(DeadlinePoints, DecayAheadAndCapWhenOverdue)
{
    Node node = openTask(u"t"_s, kNow);
    // The deadline's hour differs from now's on purpose. Three days back at 18:00 is only 2 days
    // and 16 hours before 10:00, yet it has to count as 3.
    node.deadline = dayAt(kNow, GetParam().days, 18);
    const auto b = computeAttentionBreakdown(node, kNow);
    EXPECT_NEAR(b.deadlinePoints, GetParam().points, 0.001);
    EXPECT_NEAR(b.total, GetParam().points, 0.001);
    EXPECT_EQ(b.deadlineDays, GetParam().days);
    EXPECT_TRUE(b.deadlineDominates);
    EXPECT_FALSE(b.workOnDays.has_value());
}

// A deadline today is worth 100. Each day ahead multiplies that by 0.85, so two days give 100 *
// 0.85 * 0.85 = 72.25. Each day overdue adds 5, up to 150: three days give 115, ten reach the cap
// and the eleventh adds nothing.
INSTANTIATE_TEST_SUITE_P(Attention, DeadlinePoints,
    ::testing::Values(DayPointsCase {"Today", 0, 100}, DayPointsCase {"ThreeDaysOverdue", -3, 115},
        DayPointsCase {"TenDaysOverdue", -10, 150}, DayPointsCase {"ElevenDaysOverdueCapped", -11, 150},
        DayPointsCase {"Tomorrow", 1, 85}, DayPointsCase {"InTwoDays", 2, 72.25},
        DayPointsCase {"InTenDays", 10, 19.687}),
    CaseName());

class WorkOnPoints : public ::testing::TestWithParam<DayPointsCase> { };

// The mirror image of the deadline test: with no deadline on the node, the work side has to win
// and its points have to be the whole total.
TEST_P(WorkOnPoints, DecayAheadRiseWhenPastAndFlatBeyondHorizon)
{
    Node node = openTask(u"t"_s, kNow);
    // At 23:30 the date 14 days ahead is more than 14 times 24 hours away, and still it must count
    // as 14 and stay inside the horizon.
    node.dueDate = dayAt(kNow, GetParam().days, 23, 30);
    const auto b = computeAttentionBreakdown(node, kNow);
    EXPECT_NEAR(b.workOnPoints, GetParam().points, 0.001);
    EXPECT_NEAR(b.total, GetParam().points, 0.001);
    EXPECT_EQ(b.workOnDays, GetParam().days);
    EXPECT_FALSE(b.deadlineDominates);
}

// Today is worth 55 and each day past adds 3, up to 95: 13 days give 55 + 39 = 94, while 14 would
// give 97 and are cut to 95. Ahead, the points are 30 * 0.9^days, so 27 for tomorrow and 6.863 for
// day 14. From day 15 on they stay at a flat 2, however far away the date is.
INSTANTIATE_TEST_SUITE_P(Attention, WorkOnPoints,
    ::testing::Values(DayPointsCase {"Today", 0, 55}, DayPointsCase {"TwoDaysPast", -2, 61},
        DayPointsCase {"ThirteenDaysPast", -13, 94}, DayPointsCase {"FourteenDaysPastCapped", -14, 95},
        DayPointsCase {"Tomorrow", 1, 27}, DayPointsCase {"AtTheHorizon", 14, 6.863},
        DayPointsCase {"BeyondTheHorizon", 15, 2}, DayPointsCase {"FarBeyondTheHorizon", 90, 2}),
    CaseName());

// ---- The two totals and what lifts or damps them ------------------------------------------

struct ScoreCase {
    const char *name;
    // Edits the fresh node and the parent values in place before scoring. It is a plain function
    // pointer, so the lambdas in the table cannot capture; they may use kNow because it lives at
    // namespace scope.
    void (*arrange)(Node &node, ParentEffective &parent);
    double total;
    // False also when both sides are equal, since a tie goes to the work side.
    bool deadlineDominates;
    // True when the total has been damped, by a hold or by a hard start that is still ahead.
    bool held;
};

class AttentionTotal : public ::testing::TestWithParam<ScoreCase> { };

// Compares the total together with the flags that explain it, and then checks that the plain score
// function gives the same number as the breakdown, so that the two cannot drift apart.
TEST_P(AttentionTotal, AddsTheWinningSide)
{
    Node node = openTask(u"t"_s, kNow);
    ParentEffective parent;
    GetParam().arrange(node, parent);
    const auto b = computeAttentionBreakdown(node, kNow, parent);
    EXPECT_NEAR(b.total, GetParam().total, 0.001);
    EXPECT_EQ(b.deadlineDominates, GetParam().deadlineDominates);
    EXPECT_EQ(b.held, GetParam().held);
    EXPECT_FALSE(b.inactive);
    EXPECT_DOUBLE_EQ(computeAttentionScore(node, kNow, parent), b.total);
}

// The signs without a date have simple rates: 12 points for a star, 4 for a postponement up to 20,
// and 15 for a started task. Six postponements would be 24 and are cut to 20. With nothing set
// both sides are 0, and the tie leaves the deadline flag false.
INSTANTIATE_TEST_SUITE_P(Attention, AttentionTotal,
    ::testing::Values(ScoreCase {"NothingScheduled", [](Node &, ParentEffective &) {}, 0, false, false},
        ScoreCase {"DeadlineInFiveDaysLosesToWorkOnToday",
            [](Node &n, ParentEffective &) {
                // Five days ahead a deadline is worth 100 * 0.85^5, about 44.4, which is less than
                // the 55 of a work-on date today. The total is the larger side, not the sum of the
                // two.
                n.deadline = dayAt(kNow, 5);
                n.dueDate = dayAt(kNow, 0);
            },
            55, false, false},
        ScoreCase {"ThreeStarsCountOnBothSides",
            [](Node &n, ParentEffective &) {
                // The 36 points for three stars join each side, so here the deadline side has 100
                // + 36 = 136.
                n.stars = 3;
                n.deadline = dayAt(kNow, 0);
            },
            136, true, false},
        ScoreCase {
            "StarsAloneTieAt36SoTheWorkSideWins", [](Node &n, ParentEffective &) { n.stars = 3; }, 36, false, false},
        ScoreCase {"ParentStarsCountWhenHigher",
            [](Node &n, ParentEffective &p) {
                // The higher of the two star counts is used, not their sum: two stars give 24,
                // where three would give 36.
                n.stars = 1;
                p.stars = 2;
            },
            24, false, false},
        ScoreCase {"TwoPostponements", [](Node &n, ParentEffective &) { n.deferCount = 2; }, 8, false, false},
        ScoreCase {"SixPostponementsCapped", [](Node &n, ParentEffective &) { n.deferCount = 6; }, 20, false, false},
        ScoreCase {"Started", [](Node &n, ParentEffective &) { n.startedAt = kNow.addDays(-1); }, 15, false, false},
        ScoreCase {"PostponementsStalenessAndProgressLiftOnlyTheWorkSide",
            [](Node &n, ParentEffective &) {
                // The work side collects 20 for postponements, 10 for staleness and 15 for
                // progress, 45 in all, and loses to the 100 of the deadline. Had those points
                // counted on the deadline side too, the total would be 145.
                n.deadline = dayAt(kNow, 0);
                n.deferCount = 5;
                n.touchedAt = kNow.addDays(-35);
                n.startedAt = kNow;
            },
            100, true, false},
        ScoreCase {"OnHoldWithADeadlineToday",
            [](Node &n, ParentEffective &) {
                // A hold multiplies the total by 0.05, so 100 becomes 5. The deadline flag stays
                // true, because damping does not change which side won.
                n.hold = true;
                n.deadline = dayAt(kNow, 0);
            },
            5, true, true},
        ScoreCase {"ParentOnHold",
            [](Node &n, ParentEffective &p) {
                // A hold on the parent damps the child just as its own would.
                p.hold = true;
                n.deadline = dayAt(kNow, 0);
            },
            5, true, true},
        ScoreCase {"HardStartAheadDamps",
            [](Node &n, ParentEffective &) {
                // A hard start tomorrow means the task cannot begin yet, so the 27 points shrink
                // to 1.35 and the breakdown says it is held.
                n.hardStart = true;
                n.dueDate = dayAt(kNow, 1);
            },
            27 * 0.05, false, true},
        ScoreCase {"HardStartTodayDoesNotDamp",
            [](Node &n, ParentEffective &) {
                // Once the work-on day has come, the hard start no longer holds the task back.
                n.hardStart = true;
                n.dueDate = dayAt(kNow, 0);
            },
            55, false, false},
        ScoreCase {"ParentDeadlineStandsInForAMissingOwnOne",
            [](Node &, ParentEffective &p) { p.deadline = dayAt(kNow, 0); }, 100, true, false},
        ScoreCase {"OwnDeadlineWinsOverTheParents",
            [](Node &n, ParentEffective &p) {
                // The parent's deadline today would score 100, but it only fills a gap. The
                // child's own date is used even though it scores less.
                p.deadline = dayAt(kNow, 0);
                n.deadline = dayAt(kNow, 1);
            },
            85, true, false},
        ScoreCase {"ParentWorkOnDateStandsInForAMissingOwnOne",
            [](Node &, ParentEffective &p) { p.dueDate = dayAt(kNow, -2); }, 61, false, false},
        ScoreCase {"AParentsWorkOnDateAheadNeverMakesTheChildNotStartable",
            [](Node &n, ParentEffective &p) {
                // The inherited date still earns its 27 points, but a hard start looks only at the
                // task's own work-on date, so nothing is damped.
                n.hardStart = true;
                p.dueDate = dayAt(kNow, 1);
            },
            27, false, false},
        ScoreCase {"ATaskWhoseFacetsBeginWithNoteIsScored",
            [](Node &n, ParentEffective &) {
                // The node's kind decides whether it is scored; the order of its facets must not
                // turn it into a note.
                n.facets = {u"note"_s, u"task"_s};
                n.deadline = dayAt(kNow, 0);
            },
            100, true, false}),
    CaseName());

struct StaleCase {
    const char *name;
    // Negative when the touch lies after now.
    qint64 msSinceTouched;
    double weeks;
    double points;
};

class Staleness : public ::testing::TestWithParam<StaleCase> { };

// Staleness is worth 2 points for each week since the last touch, where the weeks are whole
// 24-hour days divided by 7. Ten days are 10/7 weeks and give 2.857.
TEST_P(Staleness, CountsWhole24HourDays)
{
    Node node = openTask(u"t"_s, kNow);
    node.touchedAt = kNow.addMSecs(-GetParam().msSinceTouched);
    const auto b = computeAttentionBreakdown(node, kNow);
    EXPECT_NEAR(b.weeksSinceTouched, GetParam().weeks, 0.0001);
    EXPECT_NEAR(b.stalePoints, GetParam().points, 0.001);
    // A work side below 0 loses to the empty deadline side.
    EXPECT_NEAR(b.total, std::max(GetParam().points, 0.0), 0.001);
}

// The type matters for the products built on it: 35 days are 3,024,000,000 milliseconds, more than
// a 32-bit int can hold.
constexpr qint64 kHour = 3600 * 1000;
constexpr qint64 kDay = 24 * kHour;

// Part days are cut off towards zero in both directions. 6 days and 23 hours count as 6 days, and
// a touch 23 hours in the future counts as 0, not as minus 1. Two whole days in the future do go
// negative, down to -0.571 points.
INSTANTIATE_TEST_SUITE_P(Attention, Staleness,
    ::testing::Values(StaleCase {"TenDays", 10 * kDay, 10.0 / 7, 2.857},
        StaleCase {"ThirtyFiveDaysCapped", 35 * kDay, 5, 10},
        StaleCase {"SixDays23Hours", 6 * kDay + 23 * kHour, 6.0 / 7, 1.714},
        StaleCase {"LessThanADayAhead", -23 * kHour, 0, 0}, StaleCase {"TwoDaysAhead", -2 * kDay, -2.0 / 7, -0.571}),
    CaseName());

TEST(Attention, StalenessCountsElapsedHoursAcrossTheClockChange)
{
    // Sunday 29 March 2026 lost an hour in Berlin: from Saturday 10:00 to Sunday 10:00 only 23
    // hours pass, so that is not yet a whole day.
    const QDateTime sunday = localAt(2026, 3, 29, 10, 0);
    // From the 22nd to the 29th, both at 10:00, the calendar shows 7 days but only 167 hours pass,
    // so 6 whole days are counted.
    Node node = openTask(u"t"_s, sunday);
    node.touchedAt = localAt(2026, 3, 22, 10, 0);
    EXPECT_NEAR(computeAttentionBreakdown(node, sunday).weeksSinceTouched, 6.0 / 7, 1e-9);
}

// The moment reads local times through a memo of each day's offset; on the days of a clock
// change it must still give the exact instant, also for the hour that happens twice.
TEST(Attention, MomentGivesExactInstantsAroundClockChanges)
{
    // Built for a day in May, yet asked below about March, July and October, so it must use the
    // offset of the day in question and not its own.
    const AttentionMoment moment(kNow);
    const QList<QDateTime> instants = {
        QDateTime(QDate(2026, 5, 13), QTime(8, 0), Qt::UTC),    // an ordinary day
        QDateTime(QDate(2026, 3, 29), QTime(0, 30), Qt::UTC),   // 01:30, before the skipped hour
        QDateTime(QDate(2026, 3, 29), QTime(1, 30), Qt::UTC),   // 03:30, after it
        QDateTime(QDate(2026, 10, 25), QTime(0, 30), Qt::UTC),  // the first 02:30
        QDateTime(QDate(2026, 10, 25), QTime(1, 30), Qt::UTC),  // the second 02:30
        QDateTime(QDate(2026, 10, 25), QTime(22, 59), Qt::UTC), // 23:59 after the change
    };
    // Each instant is asked for in its local and in its UTC form, and both must come back to the
    // same milliseconds. The two 02:30 entries in October show the same wall time an hour apart,
    // so the answer cannot come from date and time alone.
    for (const QDateTime &utc : instants) {
        EXPECT_EQ(moment.epochMsOf(utc.toLocalTime()), utc.toMSecsSinceEpoch())
            << utc.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(moment.epochMsOf(utc), utc.toMSecsSinceEpoch());
    }
    // 02:30 does not exist on this day. It is read as 03:30 summer time, which is 01:30 UTC.
    EXPECT_EQ(moment.epochMsOf(QDate(2026, 3, 29), QTime(2, 30)),
        QDateTime(QDate(2026, 3, 29), QTime(1, 30), Qt::UTC).toMSecsSinceEpoch())
        << "a skipped wall time moves forward by the skipped hour";
    EXPECT_EQ(moment.epochMsOf(QDate(2026, 7, 1), QTime(12, 0)),
        QDateTime(QDate(2026, 7, 1), QTime(10, 0), Qt::UTC).toMSecsSinceEpoch());
}

// Everything inactive shares one fixed breakdown with a total of -1000, far below any total
// expected in the tables above. The comparison covers the whole value, so no points or flags of
// the node may leak into it.
TEST(Attention, InactiveNodesGetTheOneInactiveBreakdown)
{
    const AttentionScoreBreakdown inactive = AttentionScoreBreakdown::inactiveBreakdown();
    EXPECT_EQ(inactive.total, -1000);
    EXPECT_TRUE(inactive.inactive);
    EXPECT_FALSE(inactive.held);

    // An overdue deadline and three stars would score high on an open task, so an equal breakdown
    // proves that the status is looked at first.
    const auto withStatus = [](const QString &status) {
        Node n = openTask(u"t"_s, kNow);
        n.status = status;
        n.deadline = dayAt(kNow, -3);
        n.stars = 3;
        return n;
    };
    // The task facet and the hold are there to be ignored: the kind alone makes the node inactive,
    // and the held flag must stay false.
    const auto withKind = [](const QString &kind) {
        Node n = openTask(u"t"_s, kNow);
        n.kind = kind;
        n.facets = {u"task"_s};
        n.hold = true;
        return n;
    };
    for (const Node &node : {withStatus(u"done"_s), withStatus(u"dropped"_s), withKind(u"note"_s), withKind(u"link"_s),
             withKind(u"file"_s)}) {
        EXPECT_EQ(computeAttentionBreakdown(node, kNow), inactive)
            << node.status.toStdString() << " " << node.kind.toStdString();
    }
    // Kind and status are compared exactly.
    EXPECT_FALSE(computeAttentionBreakdown(withKind(u"Note"_s), kNow).inactive);
    EXPECT_FALSE(computeAttentionBreakdown(withStatus(u"Done"_s), kNow).inactive);
}

TEST(Attention, DeadlineDaysCountCalendarDaysNotHours)
{
    // 23:59 today is still today; 00:01 tomorrow is a day ahead.
    const QDateTime lateEvening = localAt(2026, 5, 13, 23, 59);
    // The two moments are only two minutes apart, but midnight lies between them.
    Node node = openTask(u"t"_s, lateEvening);
    node.deadline = localAt(2026, 5, 14, 0, 1);
    EXPECT_EQ(computeAttentionBreakdown(node, lateEvening).deadlineDays, 1);
    // A deadline stored as a UTC moment counts on its local day.
    node.deadline = QDateTime(QDate(2026, 5, 13), QTime(22, 30), Qt::UTC); // 00:30 on the 14th in Berlin
    EXPECT_EQ(computeAttentionBreakdown(node, lateEvening).deadlineDays, 1);
}

TEST(Attention, OverloadsWithoutNowReadTheInstalledClock)
{
    kirt::testing::TestClock clock(kNow);
    Node node = openTask(u"t"_s, kNow);
    node.deadline = dayAt(kNow, 1);
    EXPECT_NEAR(computeAttentionScore(node), 85, 1e-9);
    // The node stays as it is and only the clock moves on a day. The deadline that was tomorrow is
    // now today, which lifts the score from 85 to 100 and makes it critical.
    clock.setNow(kNow.addDays(1));
    EXPECT_NEAR(computeAttentionScore(node), 100, 1e-9);
    EXPECT_TRUE(isCriticalDeadline(node));
    EXPECT_FALSE(isAttentionOverripe(node));
    node.hardStart = true;
    // Two days after kNow is one day ahead of the moved clock, so the hard start still holds the
    // task.
    node.dueDate = dayAt(kNow, 2);
    EXPECT_TRUE(isNotStartable(node));
    EXPECT_TRUE(computeAttentionBreakdown(node).held);
}

// ---- Lanes ---------------------------------------------------------------------------------

struct LaneCase {
    std::optional<qint64> estimate;
    // Used only when there is no estimate at all; an estimate of 0 counts as given.
    std::optional<qint64> nextStep;
    // Taken only if it is exactly a lane name; otherwise the estimate decides.
    std::optional<QString> override;
    QString lane;
};

class Lanes : public ::testing::TestWithParam<LaneCase> { };

TEST_P(Lanes, FromOverrideOrEstimate)
{
    Node node = openTask(u"t"_s, kNow);
    node.estimateMin = GetParam().estimate;
    node.nextStepEstimate = GetParam().nextStep;
    node.laneOverride = GetParam().override;
    EXPECT_EQ(computeLane(node), GetParam().lane);
}

// Minutes below 20 are xs, up to 45 s, up to 90 m and above that l. A missing or negative estimate
// also lands in xs. An override must match in case and without blanks: with 5 minutes, "l" gives
// l, but "L" and " m" are passed over and give xs.
INSTANTIATE_TEST_SUITE_P(Attention, Lanes,
    ::testing::Values(LaneCase {19, {}, {}, u"xs"_s}, LaneCase {20, {}, {}, u"s"_s}, LaneCase {45, {}, {}, u"s"_s},
        LaneCase {46, {}, {}, u"m"_s}, LaneCase {90, {}, {}, u"m"_s}, LaneCase {91, {}, {}, u"l"_s},
        LaneCase {{}, {}, {}, u"xs"_s}, LaneCase {-5, {}, {}, u"xs"_s}, LaneCase {0, 120, {}, u"xs"_s},
        LaneCase {{}, 60, {}, u"m"_s}, LaneCase {120, {}, u"L"_s, u"l"_s}, LaneCase {5, {}, u"L"_s, u"xs"_s},
        LaneCase {500, {}, u"s"_s, u"s"_s}, LaneCase {5, {}, u"l"_s, u"l"_s}, LaneCase {5, {}, u" m"_s, u"xs"_s}));

// ---- Schedule marks ------------------------------------------------------------------------

struct CriticalCase {
    const char *name;
    QDateTime now;
    QDateTime deadline;
    // Free text as stored, so the cases include forms that are not proper clock times.
    std::optional<QString> deadlineTime;
    bool critical;
};

class CriticalDeadline : public ::testing::TestWithParam<CriticalCase> { };

// A deadline is critical once its day has come. Before that, only a readable clock time at most
// two hours away makes it so; without one the day alone decides.
TEST_P(CriticalDeadline, DayHasComeOrClockTimeIsNear)
{
    Node node = openTask(u"t"_s, GetParam().now);
    node.deadline = GetParam().deadline;
    node.deadlineTime = GetParam().deadlineTime;
    EXPECT_EQ(isCriticalDeadline(node, GetParam().now), GetParam().critical);
}

// An hour before midnight, so that the two-hour window reaches into the next day and ends at
// exactly 01:00.
const QDateTime kEvening = localAt(2026, 5, 13, 23, 0);
const QDateTime kTomorrow = localAt(2026, 5, 14);

// Hours and minutes are added to the start of the deadline day without a range check: "0:90" is
// 01:30, 150 minutes away, and "-1:30" is one hour back and 30 minutes on, 23:30 today. Hour
// counts too large for 64-bit arithmetic must keep their direction and not wrap round. On the
// night of the clock change, 2:30 becomes 03:30, which is 165 real minutes after 23:45.
INSTANTIATE_TEST_SUITE_P(Attention, CriticalDeadline,
    ::testing::Values(CriticalCase {"YesterdayWhateverTheTimeSays", kNow, dayAt(kNow, -1), u"bogus"_s, true},
        CriticalCase {"Today", kNow, dayAt(kNow, 0, 23, 0), std::nullopt, true},
        CriticalCase {"TomorrowWithoutTime", kEvening, kTomorrow, std::nullopt, false},
        CriticalCase {"TomorrowWithAnEmptyTime", kEvening, kTomorrow, u""_s, false},
        CriticalCase {"Tomorrow0030At2300", kEvening, kTomorrow, u"00:30"_s, true},
        CriticalCase {"Tomorrow10IsExactlyTwoHoursAway", kEvening, kTomorrow, u"1:0"_s, true},
        CriticalCase {"Tomorrow11Is121MinutesAway", kEvening, kTomorrow, u"1:1"_s, false},
        CriticalCase {"DigitsMayStandAlone05Is0005", kEvening, kTomorrow, u"0:5"_s, true},
        CriticalCase {"BlanksAndSignsAreAllowed", kEvening, kTomorrow, u" +0 : 45 "_s, true},
        CriticalCase {"MinutesCarryIntoHours", kEvening, kTomorrow, u"0:90"_s, false},
        CriticalCase {"HoursCarryIntoTheNextDay", kEvening, kTomorrow, u"24:30"_s, false},
        CriticalCase {"NegativeHoursReachBackIntoToday", kEvening, kTomorrow, u"-1:30"_s, true},
        CriticalCase {"ThreePartsFallBackToTheDay", kEvening, kTomorrow, u"0:30:00"_s, false},
        CriticalCase {"LettersFallBackToTheDay", kEvening, kTomorrow, u"0:3a"_s, false},
        CriticalCase {"AnAbsurdHourCountIsFarAhead", kEvening, kTomorrow, u"99999999999999:0"_s, false},
        CriticalCase {"AnAbsurdNegativeHourCountIsLongPast", kEvening, kTomorrow, u"-99999999999999:0"_s, true},
        CriticalCase {
            "AnHourCountWhoseMinutesOverflowIsLongPast", kEvening, kTomorrow, u"-999999999999999999:0"_s, true},
        CriticalCase {"ATimeTheClockChangeSkipsMovesForward0330Is165MinutesAway", localAt(2026, 3, 28, 23, 45),
            localAt(2026, 3, 29), u"2:30"_s, false},
        CriticalCase {"JustBeforeTheSkippedHour", localAt(2026, 3, 28, 23, 45), localAt(2026, 3, 29), u"1:30"_s, true}),
    CaseName());

TEST(Attention, OnlyOpenNodesAreCriticalOverripeOrNotStartable)
{
    Node node = openTask(u"t"_s, kNow);
    node.deadline = dayAt(kNow, -1);
    node.deferCount = 4;
    node.hardStart = true;
    node.dueDate = dayAt(kNow, 2);
    // The overdue deadline and the hard start ahead stay set while the status changes, so the
    // switch back to open below shows that the status alone had silenced those two marks.
    node.status = u"done"_s;
    EXPECT_FALSE(isCriticalDeadline(node, kNow));
    EXPECT_FALSE(isAttentionOverripe(node, kNow));
    EXPECT_FALSE(isNotStartable(node, kNow));
    node.status = u"open"_s;
    EXPECT_TRUE(isCriticalDeadline(node, kNow));
    EXPECT_TRUE(isNotStartable(node, kNow));
    node.deadline.reset();
    EXPECT_FALSE(isCriticalDeadline(node, kNow));
}

struct OverripeCase {
    const char *name;
    std::optional<qint64> workOnDays;
    qint64 deferCount;
    std::optional<qint64> deadlineDays;
    bool overripe;
};

class Overripe : public ::testing::TestWithParam<OverripeCase> { };

// A task is overripe when its work-on day is at least 7 days past, or when it was postponed at
// least 3 times and no work-on day lies ahead. A critical deadline overrules both.
TEST_P(Overripe, WorkOnLongPastOrPostponedTooOften)
{
    Node node = openTask(u"t"_s, kNow);
    if (GetParam().workOnDays)
        node.dueDate = dayAt(kNow, *GetParam().workOnDays, 9);
    if (GetParam().deadlineDays)
        node.deadline = dayAt(kNow, *GetParam().deadlineDays);
    node.deferCount = GetParam().deferCount;
    EXPECT_EQ(isAttentionOverripe(node, kNow), GetParam().overripe);
}

INSTANTIATE_TEST_SUITE_P(Attention, Overripe,
    ::testing::Values(OverripeCase {"PostponedFiveTimesWorkOnTomorrow", 1, 5, {}, false},
        OverripeCase {"PostponedThreeTimesNoWorkOnDate", {}, 3, {}, true},
        OverripeCase {"PostponedTwiceNoWorkOnDate", {}, 2, {}, false}, OverripeCase {"WorkOnAWeekAgo", -7, 0, {}, true},
        OverripeCase {"WorkOnSixDaysAgo", -6, 0, {}, false},
        OverripeCase {"WorkOnTodayPostponedThreeTimes", 0, 3, {}, true},
        OverripeCase {"ACriticalDeadlineIsNotOverripe", -30, 5, 0, false},
        OverripeCase {"ADeadlineAheadDoesNotStopIt", -30, 0, 3, true}),
    CaseName());

// Without both dates there is nothing to compare and the answer is false. A work-on time of 23:59
// on the deadline day is fine although the deadline says 09:00; one minute later it is the next
// day and counts as after.
TEST(Attention, WorkOnAfterDeadlineComparesDays)
{
    Node node = openTask(u"t"_s, kNow);
    EXPECT_FALSE(workOnAfterDeadline(node));
    node.deadline = localAt(2026, 5, 10, 9, 0);
    EXPECT_FALSE(workOnAfterDeadline(node));
    node.dueDate = localAt(2026, 5, 10, 23, 59);
    EXPECT_FALSE(workOnAfterDeadline(node)) << "the same day is not after";
    node.dueDate = localAt(2026, 5, 11, 0, 0);
    EXPECT_TRUE(workOnAfterDeadline(node));
}

TEST(Attention, WorkOnDateIsPulledBackOntoTheDeadlineDay)
{
    Node node = openTask(u"t"_s, kNow);
    node.deadline = localAt(2026, 5, 10);
    // The extra 17 seconds show that the pulled date keeps hour and minute only: 14:30:17 on the
    // 12th becomes 14:30:00 on the 10th.
    node.dueDate = localAt(2026, 5, 12, 14, 30).addSecs(17);
    const Node pulled = withWorkOnWithinDeadline(node);
    EXPECT_EQ(pulled.dueDate, localAt(2026, 5, 10, 14, 30));
    EXPECT_EQ(pulled.deadline, node.deadline);
    EXPECT_EQ(pulled.id, node.id);

    // If the work-on date is on the deadline day, or there is no deadline, the node must come back
    // unchanged, even when the hour is later than the deadline's.
    Node sameDay = node;
    sameDay.dueDate = localAt(2026, 5, 10, 18, 0);
    EXPECT_EQ(withWorkOnWithinDeadline(sameDay), sameDay);
    Node noDeadline = node;
    noDeadline.deadline.reset();
    EXPECT_EQ(withWorkOnWithinDeadline(noDeadline), noDeadline);
}

TEST(Attention, PulledBackWorkOnTimeInTheSkippedHourMovesForward)
{
    Node node = openTask(u"t"_s, kNow);
    node.deadline = localAt(2026, 3, 29);
    node.dueDate = localAt(2026, 3, 30, 2, 30);
    const Node pulled = withWorkOnWithinDeadline(node);
    // Stops the test here if the date is missing or invalid, because the next line dereferences
    // it.
    ASSERT_TRUE(pulled.dueDate && pulled.dueDate->isValid());
    EXPECT_EQ(*pulled.dueDate, localAt(2026, 3, 29, 3, 30));
}

} // namespace
} // namespace kirt
