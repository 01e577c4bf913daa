/*
 * Checks the date groups, the aging mark and the two filters of the task list against fixed times.
 * Two tables of named cases cover grouping and status, where the edges lie close together. The
 * remaining tests change one node or one filter object step by step, so their checks depend on the
 * order of the lines. Times are passed in as now, which keeps the results independent of the day
 * the tests run.
 */
#include "functions/task_list.h"

#include "functions/ranking.h"
#include "testing/case_name.h"
#include "testing/node_fixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using kirt::testing::CaseName;
using kirt::testing::childTask;
using kirt::testing::dayAt;
using kirt::testing::localAt;
using kirt::testing::openTask;
using kirt::testing::setKind;

namespace kirt {
namespace {

// The three days cover the week limit: Friday has two days left until Sunday, Sunday has none and
// Monday has six.
const QDateTime kFriday = localAt(2026, 5, 15, 10, 0);
const QDateTime kSunday = localAt(2026, 5, 17, 21, 0);
const QDateTime kMonday = localAt(2026, 5, 18, 8, 0);

// A date without a value leaves that field of the node unset, and group is the expected name.
struct GroupCase {
    const char *name;
    QDateTime now;
    std::optional<QDateTime> deadline;
    std::optional<QDateTime> workOn;
    QString group;
};

class TaskListGroup : public ::testing::TestWithParam<GroupCase> { };

TEST_P(TaskListGroup, ByTheEarlierDateUpToTheComingSunday)
{
    Node node = openTask(u"t"_s, GetParam().now);
    node.deadline = GetParam().deadline;
    node.dueDate = GetParam().workOn;
    EXPECT_EQ(taskListGroupOf(node, GetParam().now), GetParam().group);
}

// A work-on day 20 days back with a deadline ahead gives "today": the earlier day is past, but
// only the deadline can make a node overdue. The last case expects 22:30 UTC on the 14th to fall
// on the 15th, so it needs a local time zone at least an hour and a half ahead of UTC.
INSTANTIATE_TEST_SUITE_P(TaskList, TaskListGroup,
    ::testing::Values(GroupCase {"NoDates", kFriday, std::nullopt, std::nullopt, u"no_date"_s},
        GroupCase {
            "DeadlineYesterdayBeatsWorkOnTomorrow", kFriday, dayAt(kFriday, -1, 9), dayAt(kFriday, 1, 9), u"overdue"_s},
        GroupCase {"WorkOnThreeDaysAgo", kFriday, std::nullopt, dayAt(kFriday, -3, 9), u"today"_s},
        GroupCase {"DeadlineTonightWorkOnNextWeek", kFriday, dayAt(kFriday, 0, 23), dayAt(kFriday, 7, 9), u"today"_s},
        GroupCase {
            "WorkOnLongPastWithADeadlineAhead", kFriday, dayAt(kFriday, 9, 9), dayAt(kFriday, -20, 9), u"today"_s},
        GroupCase {"FridaySaturdayIsTomorrow", kFriday, dayAt(kFriday, 1, 9), std::nullopt, u"tomorrow"_s},
        GroupCase {"FridaySundayIsThisWeek", kFriday, dayAt(kFriday, 2, 9), std::nullopt, u"this_week"_s},
        GroupCase {"FridayMondayIsLater", kFriday, dayAt(kFriday, 3, 9), std::nullopt, u"later"_s},
        GroupCase {
            "FridayTheEarlierOfTheTwoDaysCounts", kFriday, dayAt(kFriday, 10, 9), dayAt(kFriday, 2, 9), u"this_week"_s},
        GroupCase {"SundayMondayIsTomorrow", kSunday, dayAt(kSunday, 1, 9), std::nullopt, u"tomorrow"_s},
        GroupCase {"SundayTuesdayIsLater", kSunday, std::nullopt, dayAt(kSunday, 2, 9), u"later"_s},
        GroupCase {"MondaySundayIsThisWeek", kMonday, dayAt(kMonday, 6, 9), std::nullopt, u"this_week"_s},
        GroupCase {"MondayNextMondayIsLater", kMonday, dayAt(kMonday, 7, 9), std::nullopt, u"later"_s},
        GroupCase {"AUTCDeadlineCountsOnItsLocalDay", localAt(2026, 5, 14, 10, 0),
            QDateTime(QDate(2026, 5, 14), QTime(22, 30), Qt::UTC), std::nullopt, u"tomorrow"_s}),
    CaseName());

TEST(TaskList, AgingAfterThirtyWholeDaysOpen)
{
    Node node = openTask(u"t"_s, kFriday);
    // This is 719 hours, one hour short of 30 days, so the limit is not reached.
    node.createdAt = kFriday.addSecs(-(30 * 24 - 1) * 3600);
    EXPECT_FALSE(taskListIsAging(node, kFriday));
    // Exactly 30 days already counts, as the limit itself is included.
    node.createdAt = kFriday.addDays(-30);
    EXPECT_TRUE(taskListIsAging(node, kFriday));
    // The age stays the same; the status alone ends the aging.
    node.status = u"done"_s;
    EXPECT_FALSE(taskListIsAging(node, kFriday));
}

// deadlineDays counts days from kFriday, negative for the past, and no value means no deadline.
struct StatusCase {
    const char *name;
    QString status;
    qint64 stars;
    std::optional<qint64> deadlineDays;
    QString filter;
    bool matches;
};

class TaskListStatus : public ::testing::TestWithParam<StatusCase> { };

TEST_P(TaskListStatus, Filters)
{
    Node node = openTask(u"t"_s, kFriday);
    node.status = GetParam().status;
    node.stars = GetParam().stars;
    if (GetParam().deadlineDays)
        node.deadline = dayAt(kFriday, *GetParam().deadlineDays, 9);
    EXPECT_EQ(taskListMatchesStatus(node, GetParam().filter, kFriday), GetParam().matches);
}

// The stars and the deadline are looked at only for open nodes: the done node with three stars
// fails "starred", and the done overdue node fails "due_soon". An unknown filter name works like
// "open".
INSTANTIATE_TEST_SUITE_P(TaskList, TaskListStatus,
    ::testing::Values(StatusCase {"DonePassesDone", u"done"_s, 2, {}, u"done"_s, true},
        StatusCase {"OpenFailsDone", u"open"_s, 0, {}, u"done"_s, false},
        StatusCase {"OpenStarred", u"open"_s, 1, {}, u"starred"_s, true},
        StatusCase {"OpenWithoutStars", u"open"_s, 0, {}, u"starred"_s, false},
        StatusCase {"DoneAndStarred", u"done"_s, 3, {}, u"starred"_s, false},
        StatusCase {"OverdueIsDueSoon", u"open"_s, 0, -2, u"due_soon"_s, true},
        StatusCase {"TodayIsDueSoon", u"open"_s, 0, 0, u"due_soon"_s, true},
        StatusCase {"TomorrowIsNotDueSoon", u"open"_s, 0, 1, u"due_soon"_s, false},
        StatusCase {"DoneOverdueIsNotDueSoon", u"done"_s, 0, -2, u"due_soon"_s, false},
        StatusCase {"OpenPassesOpen", u"open"_s, 0, {}, u"open"_s, true},
        StatusCase {"DroppedFailsOpen", u"dropped"_s, 0, {}, u"open"_s, false},
        StatusCase {"AnyOtherFilterMeansOpen", u"open"_s, 0, {}, u"whatever"_s, true}),
    CaseName());

TEST(TaskList, BaseFilterTakesTopLevelTasksAndGoalsOnly)
{
    BoardFilters filters;
    EXPECT_TRUE(taskListMatchesBase(openTask(u"t"_s, kFriday), filters));
    Node done = openTask(u"done"_s, kFriday);
    done.status = u"done"_s;
    EXPECT_TRUE(taskListMatchesBase(done, filters)) << "status is the status filter's business";
    EXPECT_FALSE(taskListMatchesBase(childTask(u"sub"_s, u"t"_s, kFriday), filters));
    // An empty parent id counts the same as none, so this node is still top level.
    Node blankParent = openTask(u"b"_s, kFriday);
    blankParent.parentId = u""_s;
    EXPECT_TRUE(taskListMatchesBase(blankParent, filters));
    Node note = openTask(u"n"_s, kFriday);
    setKind(note, u"note"_s);
    EXPECT_FALSE(taskListMatchesBase(note, filters));
}

TEST(TaskList, BaseFilterAppliesTheBoardFilters)
{
    // The two nodes differ in kind, project and the place of the searched word, so each filter
    // below lets one pass and stops the other.
    Node report = openTask(u"report"_s, kFriday);
    report.title = u"Monthly Report"_s;
    setKind(report, u"goal"_s);
    report.projectId = u"p1"_s;
    report.project = u"Alpha"_s;
    Node notes = openTask(u"notes"_s, kFriday);
    notes.title = u"Call Anna"_s;
    notes.body = u"About the REPORT"_s;

    BoardFilters filters;
    filters.search = u"  report "_s;
    EXPECT_TRUE(taskListMatchesBase(report, filters)) << "trimmed, case folded";
    EXPECT_TRUE(taskListMatchesBase(notes, filters)) << "the body is searched";
    // The search is one phrase, not separate words: "Anna" is in the title and "REPORT" in the
    // body, but neither field holds "anna report".
    filters.search = u"anna report"_s;
    EXPECT_FALSE(taskListMatchesBase(notes, filters));
    // Each filter is reset before the next is set; otherwise a leftover one could reject a node
    // and hide what the new one does.
    filters.search.clear();

    filters.kind = u"goal"_s;
    EXPECT_TRUE(taskListMatchesBase(report, filters));
    EXPECT_FALSE(taskListMatchesBase(notes, filters));
    filters.kind = u"all"_s;

    filters.projects = {u"Alpha"_s};
    EXPECT_TRUE(taskListMatchesBase(report, filters));
    EXPECT_FALSE(taskListMatchesBase(notes, filters));
    filters.projects.clear();

    // Counts the tag lookups: two nodes are checked while the tag filter is set, so each may be
    // looked up once only.
    int asked = 0;
    filters.tags = {u"t"_s};
    filters.tagIdsOf = [&](const Node &n) {
        ++asked;
        return n.id == u"notes" ? QSet<QString> {u"t"_s} : QSet<QString> {};
    };
    EXPECT_FALSE(taskListMatchesBase(report, filters));
    EXPECT_TRUE(taskListMatchesBase(notes, filters));
    EXPECT_EQ(asked, 2);
    filters.tags.clear();

    // This filter takes its answer from the callback, so both fields are set together.
    filters.inProgressOnly = true;
    filters.inProgress = [](const Node &n) { return n.id == u"report"; };
    EXPECT_TRUE(taskListMatchesBase(report, filters));
    EXPECT_FALSE(taskListMatchesBase(notes, filters));
}

} // namespace
} // namespace kirt
