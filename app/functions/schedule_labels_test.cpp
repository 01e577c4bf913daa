/*
 * Checks the schedule texts in German and English, the search for a repeating ancestor, and the
 * count of days without work. The label and day-count tests run from tables, where a row holds the
 * input and the expected result, so a new case needs only a new row. The ancestor tests build
 * small parent chains by hand, since the order and the gaps in the node list matter there.
 */
#include "functions/schedule_labels.h"

#include "models/node.h"

#include "testing/case_name.h"

#include <gtest/gtest.h>

using kirt::testing::CaseName;
using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// A minimal task that stands at the top unless a parent id is given. The tests fill in the other
// fields they depend on.
Node nodeWithId(const QString &id, std::optional<QString> parentId = std::nullopt)
{
    Node node;
    node.id = id;
    node.title = id;
    node.kind = QStringLiteral("task");
    node.parentId = std::move(parentId);
    return node;
}

// One row of the label table. An empty expected text means that no label is shown, in either
// language.
struct RecurrenceCase {
    std::optional<QString> freq;
    qint64 interval;
    const char16_t *german;
    const char16_t *english;
};

class RecurrenceLabel : public ::testing::TestWithParam<RecurrenceCase> { };

TEST_P(RecurrenceLabel, InBothLanguages)
{
    Node node = nodeWithId(u"n"_s);
    node.recurrenceFreq = GetParam().freq;
    node.recurrenceInterval = GetParam().interval;
    // Both languages are checked on the same node, so a row fails if only one of its texts is
    // wrong.
    EXPECT_EQ(recurrenceLabel(node, true), QString::fromUtf16(GetParam().german));
    EXPECT_EQ(recurrenceLabel(node, false), QString::fromUtf16(GetParam().english));
}

INSTANTIATE_TEST_SUITE_P(ScheduleLabels, RecurrenceLabel,
    ::testing::Values(RecurrenceCase {std::nullopt, 1, u"", u""}, RecurrenceCase {u"  "_s, 2, u"", u""},
        RecurrenceCase {u"daily"_s, 1, u"Täglich", u"Daily"},
        RecurrenceCase {u" weekly "_s, 1, u"Wöchentlich", u"Weekly"},
        RecurrenceCase {u"monthly"_s, 1, u"Monatlich", u"Monthly"},
        RecurrenceCase {u"yearly"_s, 1, u"Jährlich", u"Yearly"},
        // An interval of 0 or below counts as 1.
        RecurrenceCase {u"weekly"_s, 0, u"Wöchentlich", u"Weekly"},
        RecurrenceCase {u"weekly"_s, -4, u"Wöchentlich", u"Weekly"},
        RecurrenceCase {u"daily"_s, 3, u"Alle 3 Tage", u"Every 3 days"},
        RecurrenceCase {u"weekly"_s, 2, u"Alle 2 Wochen", u"Every 2 weeks"},
        RecurrenceCase {u"monthly"_s, 6, u"Alle 6 Monate", u"Every 6 months"},
        RecurrenceCase {u"yearly"_s, 10, u"Alle 10 Jahre", u"Every 10 years"},
        // The frequency is compared exactly.
        RecurrenceCase {u"Weekly"_s, 1, u"", u""}, RecurrenceCase {u"Weekly"_s, 2, u"", u""},
        RecurrenceCase {u"hourly"_s, 3, u"", u""}, RecurrenceCase {u"hourly"_s, 1, u"", u""}));

// Days without a value stand for no reminder, which has its own text and is not the same as 0.
struct ReminderCase {
    std::optional<qint64> days;
    const char16_t *german;
    const char16_t *english;
};

class ReminderLabel : public ::testing::TestWithParam<ReminderCase> { };

TEST_P(ReminderLabel, InBothLanguages)
{
    EXPECT_EQ(reminderLabel(GetParam().days, true), QString::fromUtf16(GetParam().german));
    EXPECT_EQ(reminderLabel(GetParam().days, false), QString::fromUtf16(GetParam().english));
}

// Only 7 days are worded as a week; 14 stays a number of days and does not become two weeks.
INSTANTIATE_TEST_SUITE_P(ScheduleLabels, ReminderLabel,
    ::testing::Values(ReminderCase {std::nullopt, u"Keine", u"None"}, ReminderCase {0, u"Am Tag", u"On the day"},
        ReminderCase {1, u"1 Tag vorher", u"1 day before"}, ReminderCase {2, u"2 Tage vorher", u"2 days before"},
        ReminderCase {7, u"1 Woche vorher", u"1 week before"},
        ReminderCase {14, u"14 Tage vorher", u"14 days before"}));

class RecurringAncestor : public ::testing::Test {
protected:
    // Takes the node by value and returns the changed copy, so it can wrap nodeWithId() in one
    // expression and leave the caller's node alone.
    static Node recurring(Node node, const QString &freq)
    {
        node.recurrenceFreq = freq;
        return node;
    }
};

// The list runs from child to grandparent and the parent itself does not repeat, so the answer
// needs two steps up. The orphan's parent id is not in the list, which ends the search with false.
TEST_F(RecurringAncestor, FollowsTheParentChain)
{
    const Node grandparent = recurring(nodeWithId(u"g"_s), u"weekly"_s);
    const Node parent = nodeWithId(u"p"_s, u"g"_s);
    const Node child = nodeWithId(u"c"_s, u"p"_s);
    const QList<Node> all {child, parent, grandparent};

    EXPECT_TRUE(hasRecurringAncestor(child, all));
    EXPECT_FALSE(hasRecurringAncestor(grandparent, all)) << "its own repetition does not count";
    EXPECT_FALSE(hasRecurringAncestor(nodeWithId(u"top"_s), all));
    EXPECT_FALSE(hasRecurringAncestor(nodeWithId(u"orphan"_s, u"missing"_s), all));
}

// A frequency of blanks makes the parent count as repeating here, although recurrenceLabel() trims
// it and shows no text for it.
TEST_F(RecurringAncestor, BlankFrequencyCountsEmptyDoesNot)
{
    const Node child = nodeWithId(u"c"_s, u"p"_s);
    EXPECT_TRUE(hasRecurringAncestor(child, {recurring(nodeWithId(u"p"_s), u"  "_s)}));
    EXPECT_FALSE(hasRecurringAncestor(child, {recurring(nodeWithId(u"p"_s), u""_s)}));
}

// Two nodes share the id p. The first does not repeat and has no parent, so the search ends there
// and never reaches the daily one.
TEST_F(RecurringAncestor, FirstNodeWithTheIdIsTheOneLookedAt)
{
    const Node child = nodeWithId(u"c"_s, u"p"_s);
    EXPECT_FALSE(hasRecurringAncestor(child, {nodeWithId(u"p"_s), recurring(nodeWithId(u"p"_s), u"daily"_s)}));
}

// Pins the limit from both sides. The first step looks at n1 and the fiftieth at n50, so a
// repetition there is found. n51 is in the list as well, so the false for it comes from the limit
// and not from a missing parent.
TEST_F(RecurringAncestor, StopsAfterFiftyAncestors)
{
    // n0 is the child; n1..n51 stand above it, each the parent of the one before.
    auto chainWithRecurringAt = [](int level) {
        QList<Node> all;
        for (int i = 0; i <= 51; ++i) {
            Node node = nodeWithId(u"n"_s + QString::number(i), u"n"_s + QString::number(i + 1));
            if (i == level)
                node.recurrenceFreq = u"daily"_s;
            all.append(node);
        }
        return all;
    };
    const QList<Node> fiftieth = chainWithRecurringAt(50);
    EXPECT_TRUE(hasRecurringAncestor(fiftieth.first(), fiftieth));
    const QList<Node> fiftyFirst = chainWithRecurringAt(51);
    EXPECT_FALSE(hasRecurringAncestor(fiftyFirst.first(), fiftyFirst));
}

// The two nodes are each other's parent and neither repeats. Only the step limit ends this search.
TEST_F(RecurringAncestor, LoopEndsWithFalse)
{
    const Node a = nodeWithId(u"a"_s, u"b"_s);
    const Node b = nodeWithId(u"b"_s, u"a"_s);
    EXPECT_FALSE(hasRecurringAncestor(a, {a, b}));
}

// One row of the day-count table. An expected value of nothing means the work is not stale, or the
// node is not in progress at all.
struct StaleCase {
    const char *name;
    std::optional<QDateTime> startedAt;
    std::optional<QDateTime> lastWorkedAt;
    bool hold;
    QString status;
    std::optional<qint64> expected;
};

// Monday 1 April 2024, 10:00 in Berlin (summer time began on 31 March).
const QDateTime kNow(QDate(2024, 4, 1), QTime(10, 0));

// Builds a local time in 2024, at 9:00 unless a time is given, so that rows differ mainly in their
// day.
QDateTime localAt(int month, int day, QTime time = QTime(9, 0))
{
    return QDateTime(QDate(2024, month, day), time);
}

class StaleProgress : public ::testing::TestWithParam<StaleCase> { };

// The days are counted up to 1 April: a start on 22 March gives 10, one on 26 March gives 6 and
// stays below the week. The row with the UTC time needs a local zone at least half an hour ahead
// of UTC; in UTC itself the result would be 8.
TEST_P(StaleProgress, CountsCalendarDaysWithoutWork)
{
    Node node = nodeWithId(u"n"_s);
    node.startedAt = GetParam().startedAt;
    node.lastWorkedAt = GetParam().lastWorkedAt;
    node.hold = GetParam().hold;
    node.status = GetParam().status;
    EXPECT_EQ(staleProgressDays(node, kNow), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(ScheduleLabels, StaleProgress,
    ::testing::Values(StaleCase {"StartedTenDaysAgo", localAt(3, 22), std::nullopt, false, u"open"_s, 10},
        StaleCase {"WorkedYesterday", localAt(3, 22), localAt(3, 31), false, u"open"_s, std::nullopt},
        StaleCase {"OnHold", localAt(3, 22), std::nullopt, true, u"open"_s, std::nullopt},
        StaleCase {"NotStarted", std::nullopt, localAt(3, 1), false, u"open"_s, std::nullopt},
        StaleCase {"Done", localAt(3, 1), std::nullopt, false, u"done"_s, std::nullopt},
        StaleCase {"SixDays", localAt(3, 26), std::nullopt, false, u"open"_s, std::nullopt},
        // Late evening a week ago is still a week: days count on the calendar, not in hours.
        StaleCase {"SevenCalendarDays", localAt(3, 25, QTime(23, 59)), std::nullopt, false, u"open"_s, 7},
        // 23:30 UTC on 24 March is already 25 March in Berlin.
        StaleCase {"WorkTimeReadInLocalTime", localAt(3, 1), QDateTime(QDate(2024, 3, 24), QTime(23, 30), Qt::UTC),
            false, u"open"_s, 7}),
    CaseName());

} // namespace
} // namespace kirt
