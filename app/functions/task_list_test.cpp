#include "functions/task_list.h"

#include "functions/ranking.h"
#include "testing/node_fixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using kirt::testing::childTask;
using kirt::testing::localAt;
using kirt::testing::openTask;

namespace kirt {
namespace {

const QDateTime kFriday = localAt(2026, 5, 15, 10, 0);
const QDateTime kSunday = localAt(2026, 5, 17, 21, 0);
const QDateTime kMonday = localAt(2026, 5, 18, 8, 0);

QDateTime dayOf(const QDateTime &now, qint64 days, int hour = 9)
{
    return QDateTime(now.date().addDays(days), QTime(hour, 0), Qt::LocalTime);
}

struct GroupCase {
    const char *situation;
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
    EXPECT_EQ(taskListGroupOf(node, GetParam().now), GetParam().group) << GetParam().situation;
}

INSTANTIATE_TEST_SUITE_P(TaskList, TaskListGroup,
    ::testing::Values(GroupCase {"no dates", kFriday, std::nullopt, std::nullopt, u"no_date"_s},
        GroupCase {
            "deadline yesterday beats work-on tomorrow", kFriday, dayOf(kFriday, -1), dayOf(kFriday, 1), u"overdue"_s},
        GroupCase {"work-on three days ago", kFriday, std::nullopt, dayOf(kFriday, -3), u"today"_s},
        GroupCase {
            "deadline tonight, work-on next week", kFriday, dayOf(kFriday, 0, 23), dayOf(kFriday, 7), u"today"_s},
        GroupCase {
            "work-on long past with a deadline ahead", kFriday, dayOf(kFriday, 9), dayOf(kFriday, -20), u"today"_s},
        GroupCase {"Friday: Saturday is tomorrow", kFriday, dayOf(kFriday, 1), std::nullopt, u"tomorrow"_s},
        GroupCase {"Friday: Sunday is this week", kFriday, dayOf(kFriday, 2), std::nullopt, u"this_week"_s},
        GroupCase {"Friday: Monday is later", kFriday, dayOf(kFriday, 3), std::nullopt, u"later"_s},
        GroupCase {"Friday: the earlier of the two days counts", kFriday, dayOf(kFriday, 10), dayOf(kFriday, 2),
            u"this_week"_s},
        GroupCase {"Sunday: Monday is tomorrow", kSunday, dayOf(kSunday, 1), std::nullopt, u"tomorrow"_s},
        GroupCase {"Sunday: Tuesday is later", kSunday, std::nullopt, dayOf(kSunday, 2), u"later"_s},
        GroupCase {"Monday: Sunday is this week", kMonday, dayOf(kMonday, 6), std::nullopt, u"this_week"_s},
        GroupCase {"Monday: next Monday is later", kMonday, dayOf(kMonday, 7), std::nullopt, u"later"_s},
        GroupCase {"a UTC deadline counts on its local day", localAt(2026, 5, 14, 10, 0),
            QDateTime(QDate(2026, 5, 14), QTime(22, 30), Qt::UTC), std::nullopt, u"tomorrow"_s}),
    [](const auto &info) { return "case" + std::to_string(info.index); });

TEST(TaskList, AgingAfterThirtyWholeDaysOpen)
{
    Node node = openTask(u"t"_s, kFriday);
    node.createdAt = kFriday.addSecs(-(30 * 24 - 1) * 3600);
    EXPECT_FALSE(taskListIsAging(node, kFriday));
    node.createdAt = kFriday.addDays(-30);
    EXPECT_TRUE(taskListIsAging(node, kFriday));
    node.status = u"done"_s;
    EXPECT_FALSE(taskListIsAging(node, kFriday));
}

struct StatusCase {
    const char *situation;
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
        node.deadline = dayOf(kFriday, *GetParam().deadlineDays);
    EXPECT_EQ(taskListMatchesStatus(node, GetParam().filter, kFriday), GetParam().matches) << GetParam().situation;
}

INSTANTIATE_TEST_SUITE_P(TaskList, TaskListStatus,
    ::testing::Values(StatusCase {"done passes done", u"done"_s, 2, {}, u"done"_s, true},
        StatusCase {"open fails done", u"open"_s, 0, {}, u"done"_s, false},
        StatusCase {"open starred", u"open"_s, 1, {}, u"starred"_s, true},
        StatusCase {"open without stars", u"open"_s, 0, {}, u"starred"_s, false},
        StatusCase {"done and starred", u"done"_s, 3, {}, u"starred"_s, false},
        StatusCase {"overdue is due soon", u"open"_s, 0, -2, u"due_soon"_s, true},
        StatusCase {"today is due soon", u"open"_s, 0, 0, u"due_soon"_s, true},
        StatusCase {"tomorrow is not due soon", u"open"_s, 0, 1, u"due_soon"_s, false},
        StatusCase {"done overdue is not due soon", u"done"_s, 0, -2, u"due_soon"_s, false},
        StatusCase {"open passes open", u"open"_s, 0, {}, u"open"_s, true},
        StatusCase {"dropped fails open", u"dropped"_s, 0, {}, u"open"_s, false},
        StatusCase {"any other filter means open", u"open"_s, 0, {}, u"whatever"_s, true}),
    [](const auto &info) { return "case" + std::to_string(info.index); });

TEST(TaskList, BaseFilterTakesTopLevelTasksAndGoalsOnly)
{
    BoardFilters filters;
    EXPECT_TRUE(taskListMatchesBase(openTask(u"t"_s, kFriday), filters));
    Node done = openTask(u"done"_s, kFriday);
    done.status = u"done"_s;
    EXPECT_TRUE(taskListMatchesBase(done, filters)) << "status is the status filter's business";
    EXPECT_FALSE(taskListMatchesBase(childTask(u"sub"_s, u"t"_s, kFriday), filters));
    Node blankParent = openTask(u"b"_s, kFriday);
    blankParent.parentId = u""_s;
    EXPECT_TRUE(taskListMatchesBase(blankParent, filters));
    Node note = openTask(u"n"_s, kFriday);
    note.kind = u"note"_s;
    note.facets = {u"note"_s};
    EXPECT_FALSE(taskListMatchesBase(note, filters));
}

TEST(TaskList, BaseFilterAppliesTheBoardFilters)
{
    Node report = openTask(u"report"_s, kFriday);
    report.title = u"Monthly Report"_s;
    report.kind = u"goal"_s;
    report.facets = {u"goal"_s};
    report.projectId = u"p1"_s;
    report.project = u"Alpha"_s;
    Node notes = openTask(u"notes"_s, kFriday);
    notes.title = u"Call Anna"_s;
    notes.body = u"About the REPORT"_s;

    BoardFilters filters;
    filters.search = u"  report "_s;
    EXPECT_TRUE(taskListMatchesBase(report, filters)) << "trimmed, case folded";
    EXPECT_TRUE(taskListMatchesBase(notes, filters)) << "the body is searched";
    filters.search = u"anna report"_s;
    EXPECT_FALSE(taskListMatchesBase(notes, filters));
    filters.search.clear();

    filters.kind = u"goal"_s;
    EXPECT_TRUE(taskListMatchesBase(report, filters));
    EXPECT_FALSE(taskListMatchesBase(notes, filters));
    filters.kind = u"all"_s;

    filters.projects = {u"Alpha"_s};
    EXPECT_TRUE(taskListMatchesBase(report, filters));
    EXPECT_FALSE(taskListMatchesBase(notes, filters));
    filters.projects.clear();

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

    filters.inProgressOnly = true;
    filters.inProgress = [](const Node &n) { return n.id == u"report"; };
    EXPECT_TRUE(taskListMatchesBase(report, filters));
    EXPECT_FALSE(taskListMatchesBase(notes, filters));
}

} // namespace
} // namespace kirt
