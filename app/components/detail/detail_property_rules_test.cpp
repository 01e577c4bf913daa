/*
 * Checks the pure edits and display texts behind the property rows by building a node, applying an
 * edit and comparing the returned copy. The tests share the constant now, which serves both as the
 * edit's time stamp and as the base for relative days, so the expected dates are fixed. Typed
 * text, interval steps and the goal's days text run from value tables through parameterized
 * suites. Expected user texts are looked up in AppTranslations under the key the rule should
 * choose, so rewording a translation does not break a test.
 */
#include "detail_property_rules.h"

#include "app_translations.h"
#include "components/dialogs/completion_asker.h"
#include "functions/goal_progress.h"
#include "testing/node_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// Ten o'clock rather than midnight, so an edit stamp cannot be mistaken for one of the midnight
// dates the tests store.
const QDateTime now(QDate(2026, 12, 14), QTime(10, 0));

// Returns a new node by value, so a test can set fields on it without touching another test's
// node.
Node task()
{
    return testing::openTask(u"t1"_s, now.addDays(-3));
}

// Both edits start from the same node. The second still finds its hard start set, which also shows
// that clearing worked on a copy and left its input alone.
TEST(WorkOnEdits, ClearingTheDateLetsTheHardStartGoAndANewDateKeepsIt)
{
    Node node = task();
    node.dueDate = QDateTime(QDate(2026, 12, 20), QTime(0, 0));
    node.hardStart = true;

    const Node cleared = withoutWorkOnDate(node, now);
    EXPECT_FALSE(cleared.dueDate.has_value());
    EXPECT_FALSE(cleared.hardStart);
    EXPECT_EQ(cleared.updatedAt, now);

    const QDateTime later(QDate(2027, 1, 4), QTime(0, 0));
    const Node moved = withWorkOnDate(node, later, now);
    EXPECT_EQ(moved.dueDate, later);
    EXPECT_TRUE(moved.hardStart);
    EXPECT_EQ(moved.updatedAt, now);
}

TEST(ReminderEdits, NoneUnsetsTheFieldAndTheDayItselfStoresZero)
{
    Node node = task();
    node.reminderDays = 2;
    // The empty choice and 0 sit side by side and must stay apart: empty means no reminder, 0 a
    // reminder on the day itself.
    EXPECT_EQ(reminderChoices(), (QList<std::optional<qint64>> {std::nullopt, 0, 1, 2, 7}));
    EXPECT_FALSE(withReminder(node, std::nullopt, now).reminderDays.has_value());
    EXPECT_EQ(withReminder(node, 0, now).reminderDays, 0);
    EXPECT_EQ(withReminder(node, 7, now).reminderDays, 7);
}

struct EffortCase {
    const char *typed;
    std::optional<qint64> minutes;
};
class CustomEffort : public ::testing::TestWithParam<EffortCase> {};
// The typed text is streamed into the failure message, since the case number alone would not say
// which input went wrong.
TEST_P(CustomEffort, OnlyWholeMinutesAboveZeroAreTaken)
{
    EXPECT_EQ(parseCustomEffort(QString::fromUtf8(GetParam().typed)), GetParam().minutes) << GetParam().typed;
}
// 100000 passes, so the reader must not cap at the size of the presets. 7.5 is refused rather than
// cut to 7, and blanks are dropped around a number but give nothing on their own.
INSTANTIATE_TEST_SUITE_P(DetailProperties, CustomEffort,
    ::testing::Values(EffortCase {" 75 ", 75}, EffortCase {"100000", 100000}, EffortCase {"0", std::nullopt},
        EffortCase {"-5", std::nullopt}, EffortCase {"7.5", std::nullopt}, EffortCase {"abc", std::nullopt},
        EffortCase {"", std::nullopt}, EffortCase {"   ", std::nullopt}));

// Starts with 45 stored, so an edit that merely left the field alone for 0 or none would fail
// here.
TEST(EffortEdits, ZeroAndNoneUnsetTheEstimate)
{
    Node node = task();
    node.estimateMin = 45;
    EXPECT_EQ(withEstimate(node, 90, now).estimateMin, 90);
    EXPECT_FALSE(withEstimate(node, 0, now).estimateMin.has_value());
    EXPECT_FALSE(withEstimate(node, std::nullopt, now).estimateMin.has_value());
}

struct StepCase {
    qint64 stored;
    int step;
    qint64 written;
};
class IntervalSteps : public ::testing::TestWithParam<StepCase> {};
TEST_P(IntervalSteps, StayBetweenOneAndNinetyNine)
{
    Node node = task();
    node.recurrenceFreq = u"weekly"_s;
    node.recurrenceInterval = GetParam().stored;
    EXPECT_EQ(withRecurrenceStep(node, GetParam().step, now).recurrenceInterval, GetParam().written);
}
// A stored 0 counts as 1 before the step, so one up writes 2 and one down stays at 1. A stored 150
// comes back to 99 even when stepping up, so a value outside the range is repaired by the next
// step.
INSTANTIATE_TEST_SUITE_P(DetailProperties, IntervalSteps,
    ::testing::Values(StepCase {0, 1, 2}, StepCase {0, -1, 1}, StepCase {1, -1, 1}, StepCase {99, 1, 99},
        StepCase {150, 1, 99}, StepCase {98, 1, 99}, StepCase {5, -1, 4}));

TEST(RecurrenceEdits, OneOffDropsTheEndButKeepsIntervalAndAnchor)
{
    Node node = task();
    node.recurrenceFreq = u"weekly"_s;
    node.recurrenceInterval = 3;
    node.recurrenceAnchor = u"completion"_s;
    node.recurrenceUntil = QDateTime(QDate(2027, 6, 1), QTime(0, 0));

    // Changing between two repeating frequencies keeps the end date; only the change to one-off
    // drops it.
    const Node monthly = withRecurrenceFreq(node, u"monthly"_s, now);
    EXPECT_EQ(monthly.recurrenceFreq, u"monthly"_s);
    EXPECT_EQ(monthly.recurrenceInterval, 3);
    EXPECT_EQ(monthly.recurrenceAnchor, u"completion"_s);
    EXPECT_EQ(monthly.recurrenceUntil, node.recurrenceUntil);

    const Node oneOff = withRecurrenceFreq(node, QString(), now);
    EXPECT_FALSE(oneOff.isRecurring());
    EXPECT_FALSE(oneOff.recurrenceUntil.has_value());
    EXPECT_EQ(oneOff.recurrenceInterval, 3);
    EXPECT_EQ(oneOff.recurrenceAnchor, u"completion"_s);

    // Continues from the one-off copy, not from the first node: the interval 3 survived the
    // detour, while the end date is gone for good.
    const Node again = withRecurrenceFreq(oneOff, u"weekly"_s, now);
    EXPECT_EQ(again.recurrenceInterval, 3);
    EXPECT_FALSE(again.recurrenceUntil.has_value());
}

// With today at 14 December 2026, the deadline range runs from 14 December 2025 to 13 December
// 2028. The last day is 730 days ahead, one short of two calendar years because 2028 is a leap
// year.
TEST(PickRanges, OpenInsideTheirRange)
{
    const QDate today = now.date();
    const WorkOnPickRange none = deadlinePickRange(std::nullopt, today);
    EXPECT_EQ(none.first, today.addDays(-365));
    EXPECT_EQ(none.last, today.addDays(730));
    EXPECT_EQ(none.start, today);
    const WorkOnPickRange old = deadlinePickRange(QDateTime(today.addDays(-900), QTime(0, 0)), today);
    EXPECT_EQ(old.start, today.addDays(-365)) << "a deadline long past opens on the first day offered";

    const WorkOnPickRange end = recurrenceEndPickRange(std::nullopt, today);
    EXPECT_EQ(end.first, today);
    EXPECT_EQ(end.last, today.addDays(3650));
    EXPECT_EQ(end.start, today.addDays(365));
    // An end date three days ago lies before the first day offered, so the picker opens on today
    // instead.
    EXPECT_EQ(recurrenceEndPickRange(QDateTime(today.addDays(-3), QTime(0, 0)), today).start, today);
}

TEST(DeadlineColour, OverdueWhenDueOrPastEvenWhenDone)
{
    Node node = task();
    // A node without a deadline is not overdue.
    EXPECT_FALSE(deadlineOverdue(node, now));
    node.deadline = QDateTime(now.date().addDays(5), QTime(0, 0));
    EXPECT_FALSE(deadlineOverdue(node, now));
    node.deadline = QDateTime(now.date().addDays(-1), QTime(0, 0));
    EXPECT_TRUE(deadlineOverdue(node, now));
    // Only the status changes here, so the result shows that being done does not switch the
    // overdue colour off.
    node.status = u"done"_s;
    EXPECT_TRUE(deadlineOverdue(node, now)) << "a done task whose deadline has passed still shows it";
}

TEST(PropertyDates, DayMonthYearWithoutLeadingZeros)
{
    EXPECT_EQ(propertyDateText(QDateTime(QDate(2025, 7, 3), QTime(0, 0))), u"3.7.2025"_s);
    // The time of day, 15:00, must leave no trace in the text.
    EXPECT_EQ(propertyDateText(QDateTime(QDate(2025, 12, 24), QTime(15, 0))), u"24.12.2025"_s);
}

struct NumberCase {
    const char *typed;
    std::optional<double> read;
};
class GoalNumbers : public ::testing::TestWithParam<NumberCase> {};
TEST_P(GoalNumbers, ReadEitherSeparatorAndStayFinite)
{
    EXPECT_EQ(parseGoalNumber(QString::fromUtf8(GetParam().typed)), GetParam().read) << GetParam().typed;
}
// 1e999 is too large for a double and must give none instead of infinity. The nan case can only be
// stated as none, because a stored not-a-number would compare unequal even to itself. "2a" shows
// that a readable beginning is not enough.
INSTANTIATE_TEST_SUITE_P(DetailProperties, GoalNumbers,
    ::testing::Values(NumberCase {"2,5", 2.5}, NumberCase {"2.5", 2.5}, NumberCase {" 12 ", 12.0},
        NumberCase {"-3", -3.0}, NumberCase {"", std::nullopt}, NumberCase {"  ", std::nullopt},
        NumberCase {"a", std::nullopt}, NumberCase {"2a", std::nullopt}, NumberCase {"1e999", std::nullopt},
        NumberCase {"inf", std::nullopt}, NumberCase {"-inf", std::nullopt}, NumberCase {"nan", std::nullopt},
        NumberCase {"1e3", 1000.0}));

// A plain test beside the parameterized suite of the same name; that one registers as
// DetailProperties/GoalNumbers, so the two do not clash.
TEST(GoalNumbers, WholeNumbersWithoutDecimalsAndTheGermanComma)
{
    EXPECT_EQ(formatGoalNumber(3.0, false), u"3"_s);
    EXPECT_EQ(formatGoalNumber(3.0, true), u"3"_s);
    EXPECT_EQ(formatGoalNumber(2.5, false), u"2.5"_s);
    EXPECT_EQ(formatGoalNumber(2.5, true), u"2,5"_s);
    EXPECT_EQ(formatGoalNumber(0.1, true), u"0,1"_s);
    EXPECT_EQ(formatGoalNumber(std::nullopt, true), QString());
}

TEST(GoalEdits, UnreadableTextUnsetsAndBlankUnitsAreDropped)
{
    Node goal = task();
    goal.goalCurrent = 4;
    goal.goalTarget = 10;
    goal.goalUnit = u"kg"_s;
    // Parser and edit are chained as a row would use them: unreadable text becomes none, and none
    // unsets the stored 10.
    EXPECT_FALSE(withGoalTarget(goal, parseGoalNumber(u"x"_s), now).goalTarget.has_value());
    EXPECT_EQ(withGoalCurrent(goal, parseGoalNumber(u"2,5"_s), now).goalCurrent, 2.5);
    EXPECT_FALSE(withGoalUnit(goal, u"   "_s, now).goalUnit.has_value());
    EXPECT_EQ(withGoalUnit(goal, u" km "_s, now).goalUnit, u"km"_s);
    // The infinite value reaches the edit without passing the parser, so the edit itself has to
    // refuse what is not finite.
    EXPECT_FALSE(withGoalCurrent(goal, std::numeric_limits<double>::infinity(), now).goalCurrent.has_value());
}

struct DaysCase {
    std::optional<qint64> daysLeft;
    bool overdue;
    const char *key;
};
class GoalDays : public ::testing::TestWithParam<DaysCase> {};
TEST_P(GoalDays, TextFollowsTheDaysLeft)
{
    GoalProgress progress;
    progress.daysLeft = GetParam().daysLeft;
    progress.overdue = GetParam().overdue;
    const QString key = QString::fromUtf8(GetParam().key);
    // An empty key in the table stands for an empty text. Otherwise the expected text is built
    // with the same count, 0 when there are no days to tell.
    const QString expected = key.isEmpty() ? QString()
        : AppTranslations::t(key, false, {{u"count"_s, GetParam().daysLeft.value_or(0)}});
    EXPECT_EQ(goalDaysText(progress, false), expected);
}
// 0, 1 and 12 days pick three different keys, as the last day and a single day have wordings of
// their own. The two -4 cases differ only in the overdue flag, which decides between a text and
// none.
INSTANTIATE_TEST_SUITE_P(DetailProperties, GoalDays,
    ::testing::Values(DaysCase {std::nullopt, false, ""}, DaysCase {0, false, "goal_last_day"},
        DaysCase {1, false, "goal_days_left_one"}, DaysCase {12, false, "goal_days_left"},
        DaysCase {-4, true, "goal_overdue"},
        // Met after the window closed: nothing to count down, never a negative count.
        DaysCase {-4, false, ""}));

// One progress value is built up step by step, so each expectation also depends on the fields set
// before it.
TEST(GoalTexts, StatusSubtasksAndRows)
{
    GoalProgress progress;
    EXPECT_EQ(goalStatusText(progress, false), AppTranslations::t(u"goal_no_window"_s, false));
    progress.hasWindow = true;
    EXPECT_EQ(goalStatusText(progress, false), AppTranslations::t(u"goal_on_track"_s, false));
    // The window flag stays set, so behind must win over on track.
    progress.behind = true;
    EXPECT_EQ(goalStatusText(progress, false), AppTranslations::t(u"goal_behind"_s, false));

    EXPECT_EQ(goalSubtasksText(progress, false), AppTranslations::t(u"goal_subtasks_empty"_s, false));
    progress.totalSubtasks = 3;
    progress.doneSubtasks = 1;
    EXPECT_EQ(goalSubtasksText(progress, false),
        AppTranslations::t(u"goal_subtasks_hint"_s, false, {{u"done"_s, 1}, {u"total"_s, 3}}));
    // A single deleted subtask switches to another key, while done and total keep their counts of
    // 1 and 3.
    progress.deletedSubtasks = 1;
    EXPECT_EQ(goalSubtasksText(progress, false),
        AppTranslations::t(u"goal_subtasks_hint_deleted"_s, false, {{u"done"_s, 1}, {u"total"_s, 3}, {u"deleted"_s, 1}}));

    Node goal = task();
    EXPECT_EQ(goalWindowText(goal, false), QString());
    goal.goalEnd = QDateTime(QDate(2027, 3, 1), QTime(0, 0));
    // With an end but no start, the text opens with an ellipsis in the place of the start. Only
    // the beginning is compared, which leaves the date format open.
    EXPECT_TRUE(goalWindowText(goal, false).startsWith(u"…"_s));

    goal.goalMode = u"metric"_s;
    // Neither a current value nor a target is set yet, so the metric row stays empty instead of
    // showing a lone slash.
    EXPECT_EQ(goalValueText(goal, progress, true), QString());
    goal.goalCurrent = 2.5;
    goal.goalTarget = 10;
    EXPECT_EQ(goalValueText(goal, progress, true), u"2,5 / 10"_s) << "without a unit the text is trimmed";
    goal.goalUnit = u"kg"_s;
    EXPECT_EQ(goalValueText(goal, progress, false), u"2.5 / 10 kg"_s);
    goal.goalMode = u"manual"_s;
    // In manual mode the stored 2.5, 10 and kg are ignored and the fraction is shown as a whole
    // percentage: 0.354 is 35.4 percent, written as 35.
    progress.progress = 0.354;
    EXPECT_EQ(goalValueText(goal, progress, false), AppTranslations::t(u"goal_percent"_s, false, {{u"count"_s, 35}}));
}

} // namespace
} // namespace kirt
