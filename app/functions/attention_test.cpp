#include "functions/attention.h"

#include "models/node.h"
#include "testing/node_fixture.h"
#include "testing/test_clock.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using kirt::testing::localAt;
using kirt::testing::openTask;

namespace kirt {
namespace {

// Wednesday, 13 May 2026, 10:00 in Berlin.
const QDateTime kNow = localAt(2026, 5, 13, 10, 0);

QDateTime daysFromNow(qint64 days, int hour = 0, int minute = 0)
{
    return QDateTime(kNow.date().addDays(days), QTime(hour, minute), Qt::LocalTime);
}

// ---- Deadline and work-on points ------------------------------------------------------------

struct DayPointsCase {
    const char *situation;
    qint64 days;
    double points;
};

class DeadlinePoints : public ::testing::TestWithParam<DayPointsCase> { };

TEST_P(DeadlinePoints, DecayAheadAndCapWhenOverdue)
{
    Node node = openTask(u"t"_s, kNow);
    node.deadline = daysFromNow(GetParam().days, 18);
    const auto b = computeAttentionBreakdown(node, kNow);
    EXPECT_NEAR(b.deadlinePoints, GetParam().points, 0.001);
    EXPECT_NEAR(b.total, GetParam().points, 0.001);
    EXPECT_EQ(b.deadlineDays, GetParam().days);
    EXPECT_TRUE(b.deadlineDominates);
    EXPECT_FALSE(b.workOnDays.has_value());
}

INSTANTIATE_TEST_SUITE_P(Attention, DeadlinePoints,
    ::testing::Values(DayPointsCase {"today", 0, 100}, DayPointsCase {"three days overdue", -3, 115},
        DayPointsCase {"ten days overdue", -10, 150}, DayPointsCase {"eleven days overdue, capped", -11, 150},
        DayPointsCase {"tomorrow", 1, 85}, DayPointsCase {"in two days", 2, 72.25},
        DayPointsCase {"in ten days", 10, 19.687}),
    [](const auto &info) { return "case" + std::to_string(info.index); });

class WorkOnPoints : public ::testing::TestWithParam<DayPointsCase> { };

TEST_P(WorkOnPoints, DecayAheadRiseWhenPastAndFlatBeyondHorizon)
{
    Node node = openTask(u"t"_s, kNow);
    node.dueDate = daysFromNow(GetParam().days, 23, 30);
    const auto b = computeAttentionBreakdown(node, kNow);
    EXPECT_NEAR(b.workOnPoints, GetParam().points, 0.001) << GetParam().situation;
    EXPECT_NEAR(b.total, GetParam().points, 0.001) << GetParam().situation;
    EXPECT_EQ(b.workOnDays, GetParam().days);
    EXPECT_FALSE(b.deadlineDominates);
}

INSTANTIATE_TEST_SUITE_P(Attention, WorkOnPoints,
    ::testing::Values(DayPointsCase {"today", 0, 55}, DayPointsCase {"two days past", -2, 61},
        DayPointsCase {"thirteen days past", -13, 94}, DayPointsCase {"fourteen days past, capped", -14, 95},
        DayPointsCase {"tomorrow", 1, 27}, DayPointsCase {"at the horizon", 14, 6.863},
        DayPointsCase {"beyond the horizon", 15, 2}, DayPointsCase {"far beyond the horizon", 90, 2}),
    [](const auto &info) { return "case" + std::to_string(info.index); });

// ---- The two totals and what lifts or damps them ------------------------------------------

struct ScoreCase {
    const char *situation;
    void (*arrange)(Node &node, ParentEffective &parent);
    double total;
    bool deadlineDominates;
    bool held;
};

class AttentionTotal : public ::testing::TestWithParam<ScoreCase> { };

TEST_P(AttentionTotal, AddsTheWinningSide)
{
    Node node = openTask(u"t"_s, kNow);
    ParentEffective parent;
    GetParam().arrange(node, parent);
    const auto b = computeAttentionBreakdown(node, kNow, parent);
    EXPECT_NEAR(b.total, GetParam().total, 0.001) << GetParam().situation;
    EXPECT_EQ(b.deadlineDominates, GetParam().deadlineDominates) << GetParam().situation;
    EXPECT_EQ(b.held, GetParam().held) << GetParam().situation;
    EXPECT_FALSE(b.inactive);
    EXPECT_DOUBLE_EQ(computeAttentionScore(node, kNow, parent), b.total);
}

INSTANTIATE_TEST_SUITE_P(Attention, AttentionTotal,
    ::testing::Values(ScoreCase {"nothing scheduled", [](Node &, ParentEffective &) {}, 0, false, false},
        ScoreCase {"deadline in five days loses to work-on today",
            [](Node &n, ParentEffective &) {
                n.deadline = daysFromNow(5);
                n.dueDate = daysFromNow(0);
            },
            55, false, false},
        ScoreCase {"three stars count on both sides",
            [](Node &n, ParentEffective &) {
                n.stars = 3;
                n.deadline = daysFromNow(0);
            },
            136, true, false},
        ScoreCase {"stars alone tie at 36, so the work side wins", [](Node &n, ParentEffective &) { n.stars = 3; }, 36,
            false, false},
        ScoreCase {"parent stars count when higher",
            [](Node &n, ParentEffective &p) {
                n.stars = 1;
                p.stars = 2;
            },
            24, false, false},
        ScoreCase {"two postponements", [](Node &n, ParentEffective &) { n.deferCount = 2; }, 8, false, false},
        ScoreCase {"six postponements, capped", [](Node &n, ParentEffective &) { n.deferCount = 6; }, 20, false, false},
        ScoreCase {"started", [](Node &n, ParentEffective &) { n.startedAt = kNow.addDays(-1); }, 15, false, false},
        ScoreCase {"postponements, staleness and progress lift only the work side",
            [](Node &n, ParentEffective &) {
                n.deadline = daysFromNow(0);
                n.deferCount = 5;
                n.touchedAt = kNow.addDays(-35);
                n.startedAt = kNow;
            },
            100, true, false},
        ScoreCase {"on hold with a deadline today",
            [](Node &n, ParentEffective &) {
                n.hold = true;
                n.deadline = daysFromNow(0);
            },
            5, true, true},
        ScoreCase {"parent on hold",
            [](Node &n, ParentEffective &p) {
                p.hold = true;
                n.deadline = daysFromNow(0);
            },
            5, true, true},
        ScoreCase {"hard start ahead damps",
            [](Node &n, ParentEffective &) {
                n.hardStart = true;
                n.dueDate = daysFromNow(1);
            },
            27 * 0.05, false, true},
        ScoreCase {"hard start today does not damp",
            [](Node &n, ParentEffective &) {
                n.hardStart = true;
                n.dueDate = daysFromNow(0);
            },
            55, false, false},
        ScoreCase {"parent deadline stands in for a missing own one",
            [](Node &, ParentEffective &p) { p.deadline = daysFromNow(0); }, 100, true, false},
        ScoreCase {"own deadline wins over the parent's",
            [](Node &n, ParentEffective &p) {
                p.deadline = daysFromNow(0);
                n.deadline = daysFromNow(1);
            },
            85, true, false},
        ScoreCase {"parent work-on date stands in for a missing own one",
            [](Node &, ParentEffective &p) { p.dueDate = daysFromNow(-2); }, 61, false, false},
        ScoreCase {"a parent's work-on date ahead never makes the child not startable",
            [](Node &n, ParentEffective &p) {
                n.hardStart = true;
                p.dueDate = daysFromNow(1);
            },
            27, false, false},
        ScoreCase {"a task whose facets begin with note is scored",
            [](Node &n, ParentEffective &) {
                n.facets = {u"note"_s, u"task"_s};
                n.deadline = daysFromNow(0);
            },
            100, true, false}),
    [](const auto &info) { return "case" + std::to_string(info.index); });

struct StaleCase {
    const char *situation;
    qint64 msSinceTouched;
    double weeks;
    double points;
};

class Staleness : public ::testing::TestWithParam<StaleCase> { };

TEST_P(Staleness, CountsWhole24HourDays)
{
    Node node = openTask(u"t"_s, kNow);
    node.touchedAt = kNow.addMSecs(-GetParam().msSinceTouched);
    const auto b = computeAttentionBreakdown(node, kNow);
    EXPECT_NEAR(b.weeksSinceTouched, GetParam().weeks, 0.0001) << GetParam().situation;
    EXPECT_NEAR(b.stalePoints, GetParam().points, 0.001) << GetParam().situation;
    // A work side below 0 loses to the empty deadline side.
    EXPECT_NEAR(b.total, std::max(GetParam().points, 0.0), 0.001) << GetParam().situation;
}

constexpr qint64 kHour = 3600 * 1000;
constexpr qint64 kDay = 24 * kHour;

INSTANTIATE_TEST_SUITE_P(Attention, Staleness,
    ::testing::Values(StaleCase {"ten days", 10 * kDay, 10.0 / 7, 2.857},
        StaleCase {"thirty-five days, capped", 35 * kDay, 5, 10},
        StaleCase {"six days 23 hours", 6 * kDay + 23 * kHour, 6.0 / 7, 1.714},
        StaleCase {"less than a day ahead", -23 * kHour, 0, 0},
        StaleCase {"two days ahead", -2 * kDay, -2.0 / 7, -0.571}),
    [](const auto &info) { return "case" + std::to_string(info.index); });

TEST(Attention, StalenessCountsElapsedHoursAcrossTheClockChange)
{
    // Sunday 29 March 2026 lost an hour in Berlin: from Saturday 10:00 to Sunday 10:00 only 23
    // hours pass, so that is not yet a whole day.
    const QDateTime sunday = localAt(2026, 3, 29, 10, 0);
    Node node = openTask(u"t"_s, sunday);
    node.touchedAt = localAt(2026, 3, 22, 10, 0);
    EXPECT_NEAR(computeAttentionBreakdown(node, sunday).weeksSinceTouched, 6.0 / 7, 1e-9);
}

// The moment reads local times through a memo of each day's offset; on the days of a clock
// change it must still give the exact instant, also for the hour that happens twice.
TEST(Attention, MomentGivesExactInstantsAroundClockChanges)
{
    const AttentionMoment moment(kNow);
    const QList<QDateTime> instants = {
        QDateTime(QDate(2026, 5, 13), QTime(8, 0), Qt::UTC),    // an ordinary day
        QDateTime(QDate(2026, 3, 29), QTime(0, 30), Qt::UTC),   // 01:30, before the skipped hour
        QDateTime(QDate(2026, 3, 29), QTime(1, 30), Qt::UTC),   // 03:30, after it
        QDateTime(QDate(2026, 10, 25), QTime(0, 30), Qt::UTC),  // the first 02:30
        QDateTime(QDate(2026, 10, 25), QTime(1, 30), Qt::UTC),  // the second 02:30
        QDateTime(QDate(2026, 10, 25), QTime(22, 59), Qt::UTC), // 23:59 after the change
    };
    for (const QDateTime &utc : instants) {
        EXPECT_EQ(moment.epochMsOf(utc.toLocalTime()), utc.toMSecsSinceEpoch())
            << utc.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(moment.epochMsOf(utc), utc.toMSecsSinceEpoch());
    }
    EXPECT_EQ(moment.epochMsOf(QDate(2026, 3, 29), QTime(2, 30)),
        QDateTime(QDate(2026, 3, 29), QTime(1, 30), Qt::UTC).toMSecsSinceEpoch())
        << "a skipped wall time moves forward by the skipped hour";
    EXPECT_EQ(moment.epochMsOf(QDate(2026, 7, 1), QTime(12, 0)),
        QDateTime(QDate(2026, 7, 1), QTime(10, 0), Qt::UTC).toMSecsSinceEpoch());
}

TEST(Attention, InactiveNodesGetTheOneInactiveBreakdown)
{
    const AttentionScoreBreakdown inactive = AttentionScoreBreakdown::inactiveBreakdown();
    EXPECT_EQ(inactive.total, -1000);
    EXPECT_TRUE(inactive.inactive);
    EXPECT_FALSE(inactive.held);

    const auto withStatus = [](const QString &status) {
        Node n = openTask(u"t"_s, kNow);
        n.status = status;
        n.deadline = daysFromNow(-3);
        n.stars = 3;
        return n;
    };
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
    node.deadline = daysFromNow(1);
    EXPECT_NEAR(computeAttentionScore(node), 85, 1e-9);
    clock.setNow(kNow.addDays(1));
    EXPECT_NEAR(computeAttentionScore(node), 100, 1e-9);
    EXPECT_TRUE(isCriticalDeadline(node));
    EXPECT_FALSE(isAttentionOverripe(node));
    node.hardStart = true;
    node.dueDate = daysFromNow(2);
    EXPECT_TRUE(isNotStartable(node));
    EXPECT_TRUE(computeAttentionBreakdown(node).held);
}

// ---- Lanes ---------------------------------------------------------------------------------

struct LaneCase {
    std::optional<qint64> estimate;
    std::optional<qint64> nextStep;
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

INSTANTIATE_TEST_SUITE_P(Attention, Lanes,
    ::testing::Values(LaneCase {19, {}, {}, u"xs"_s}, LaneCase {20, {}, {}, u"s"_s}, LaneCase {45, {}, {}, u"s"_s},
        LaneCase {46, {}, {}, u"m"_s}, LaneCase {90, {}, {}, u"m"_s}, LaneCase {91, {}, {}, u"l"_s},
        LaneCase {{}, {}, {}, u"xs"_s}, LaneCase {-5, {}, {}, u"xs"_s}, LaneCase {0, 120, {}, u"xs"_s},
        LaneCase {{}, 60, {}, u"m"_s}, LaneCase {120, {}, u"L"_s, u"l"_s}, LaneCase {5, {}, u"L"_s, u"xs"_s},
        LaneCase {500, {}, u"s"_s, u"s"_s}, LaneCase {5, {}, u"l"_s, u"l"_s}, LaneCase {5, {}, u" m"_s, u"xs"_s}));

// ---- Schedule marks ------------------------------------------------------------------------

struct CriticalCase {
    const char *situation;
    QDateTime now;
    QDateTime deadline;
    std::optional<QString> deadlineTime;
    bool critical;
};

class CriticalDeadline : public ::testing::TestWithParam<CriticalCase> { };

TEST_P(CriticalDeadline, DayHasComeOrClockTimeIsNear)
{
    Node node = openTask(u"t"_s, GetParam().now);
    node.deadline = GetParam().deadline;
    node.deadlineTime = GetParam().deadlineTime;
    EXPECT_EQ(isCriticalDeadline(node, GetParam().now), GetParam().critical) << GetParam().situation;
}

const QDateTime kEvening = localAt(2026, 5, 13, 23, 0);
const QDateTime kTomorrow = localAt(2026, 5, 14);

INSTANTIATE_TEST_SUITE_P(Attention, CriticalDeadline,
    ::testing::Values(CriticalCase {"yesterday, whatever the time says", kNow, daysFromNow(-1), u"bogus"_s, true},
        CriticalCase {"today", kNow, daysFromNow(0, 23, 0), std::nullopt, true},
        CriticalCase {"tomorrow without time", kEvening, kTomorrow, std::nullopt, false},
        CriticalCase {"tomorrow with an empty time", kEvening, kTomorrow, u""_s, false},
        CriticalCase {"tomorrow 00:30 at 23:00", kEvening, kTomorrow, u"00:30"_s, true},
        CriticalCase {"tomorrow 1:0 is exactly two hours away", kEvening, kTomorrow, u"1:0"_s, true},
        CriticalCase {"tomorrow 1:1 is 121 minutes away", kEvening, kTomorrow, u"1:1"_s, false},
        CriticalCase {"digits may stand alone: 0:5 is 00:05", kEvening, kTomorrow, u"0:5"_s, true},
        CriticalCase {"blanks and signs are allowed", kEvening, kTomorrow, u" +0 : 45 "_s, true},
        CriticalCase {"minutes carry into hours", kEvening, kTomorrow, u"0:90"_s, false},
        CriticalCase {"hours carry into the next day", kEvening, kTomorrow, u"24:30"_s, false},
        CriticalCase {"negative hours reach back into today", kEvening, kTomorrow, u"-1:30"_s, true},
        CriticalCase {"three parts fall back to the day", kEvening, kTomorrow, u"0:30:00"_s, false},
        CriticalCase {"letters fall back to the day", kEvening, kTomorrow, u"0:3a"_s, false},
        CriticalCase {"an absurd hour count is far ahead", kEvening, kTomorrow, u"99999999999999:0"_s, false},
        CriticalCase {"an absurd negative hour count is long past", kEvening, kTomorrow, u"-99999999999999:0"_s, true},
        CriticalCase {
            "an hour count whose minutes overflow is long past", kEvening, kTomorrow, u"-999999999999999999:0"_s, true},
        CriticalCase {"a time the clock change skips moves forward (03:30 is 165 minutes away)",
            localAt(2026, 3, 28, 23, 45), localAt(2026, 3, 29), u"2:30"_s, false},
        CriticalCase {
            "just before the skipped hour", localAt(2026, 3, 28, 23, 45), localAt(2026, 3, 29), u"1:30"_s, true}),
    [](const auto &info) { return "case" + std::to_string(info.index); });

TEST(Attention, OnlyOpenNodesAreCriticalOverripeOrNotStartable)
{
    Node node = openTask(u"t"_s, kNow);
    node.deadline = daysFromNow(-1);
    node.deferCount = 4;
    node.hardStart = true;
    node.dueDate = daysFromNow(2);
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
    const char *situation;
    std::optional<qint64> workOnDays;
    qint64 deferCount;
    std::optional<qint64> deadlineDays;
    bool overripe;
};

class Overripe : public ::testing::TestWithParam<OverripeCase> { };

TEST_P(Overripe, WorkOnLongPastOrPostponedTooOften)
{
    Node node = openTask(u"t"_s, kNow);
    if (GetParam().workOnDays)
        node.dueDate = daysFromNow(*GetParam().workOnDays, 9);
    if (GetParam().deadlineDays)
        node.deadline = daysFromNow(*GetParam().deadlineDays);
    node.deferCount = GetParam().deferCount;
    EXPECT_EQ(isAttentionOverripe(node, kNow), GetParam().overripe) << GetParam().situation;
}

INSTANTIATE_TEST_SUITE_P(Attention, Overripe,
    ::testing::Values(OverripeCase {"postponed five times, work-on tomorrow", 1, 5, {}, false},
        OverripeCase {"postponed three times, no work-on date", {}, 3, {}, true},
        OverripeCase {"postponed twice, no work-on date", {}, 2, {}, false},
        OverripeCase {"work-on a week ago", -7, 0, {}, true}, OverripeCase {"work-on six days ago", -6, 0, {}, false},
        OverripeCase {"work-on today, postponed three times", 0, 3, {}, true},
        OverripeCase {"a critical deadline is not overripe", -30, 5, 0, false},
        OverripeCase {"a deadline ahead does not stop it", -30, 0, 3, true}),
    [](const auto &info) { return "case" + std::to_string(info.index); });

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
    node.dueDate = localAt(2026, 5, 12, 14, 30).addSecs(17);
    const Node pulled = withWorkOnWithinDeadline(node);
    EXPECT_EQ(pulled.dueDate, localAt(2026, 5, 10, 14, 30));
    EXPECT_EQ(pulled.deadline, node.deadline);
    EXPECT_EQ(pulled.id, node.id);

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
    ASSERT_TRUE(pulled.dueDate && pulled.dueDate->isValid());
    EXPECT_EQ(*pulled.dueDate, localAt(2026, 3, 29, 3, 30));
}

} // namespace
} // namespace kirt
