// The node RPCs against the real server, with the server's clock pinned to Tuesday 4 March
// 2025, 12:00 UTC, so that the days of next occurrences are fixed.

#include "testing/backend_fixture.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using kirt::testing::BackendReply;
using kirt::testing::BackendUser;
using kirt::testing::LocalBackend;

namespace {

// Each test writes node rows over the REST tables as a signed-in user, calls an RPC, then reads
// the reply and the stored rows back. The fixture gives the test its own running server, a user
// with a personal workspace, and a clock shifted to the fixed day. Small helpers fill in required
// columns, fetch rows and wrap the completion call. The recurrence cases run through one
// parameterized test, while cascade, reopen, move, session and ownership rules have tests of their
// own. Expected dates and times are derived from this constant, so changing it invalidates them.
const QDateTime serverNow(QDate(2025, 3, 4), QTime(12, 0), QTimeZone::utc());

// Node ids are unique across users, so every test gets a server of its own.
class NodeRpcs : public ::testing::Test {
protected:
    // The order matters: the user must exist before the workspace call can use the token, and the
    // clock is shifted last, once both are made. A failed assertion here keeps the test body from
    // running.
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        user = backend->createUser();
        workspace = backend->rpc(u"ensure_personal_workspace"_s, {}, user.accessToken).json().toString();
        // An RPC failure would otherwise show up later as a row with an empty workspace id.
        ASSERT_FALSE(workspace.isEmpty());
        // Tokens carry only an expiry, so the user's token stays good on the earlier clock.
        backend->setClockOffset(serverNow.toSecsSinceEpoch() - QDateTime::currentSecsSinceEpoch());
    }

    // Takes the row by value so that defaults can be added. A key that is present with a null
    // value counts as given, which is how notes keep a null status instead of "open". The
    // assertion leaves only this helper, so after a failed insert the test goes on and may report
    // follow-up failures.
    void insert(QJsonObject row)
    {
        if (!row.contains(u"workspace_id"_s))
            row.insert(u"workspace_id"_s, workspace);
        if (!row.contains(u"title"_s))
            row.insert(u"title"_s, row.value(u"id"_s));
        if (!row.contains(u"status"_s))
            row.insert(u"status"_s, u"open"_s);
        const BackendReply reply = backend->post(u"/rest/v1/nodes"_s, row, user.accessToken);
        ASSERT_EQ(reply.status, 201) << reply.body.toStdString();
    }
    // Gives an empty object when no row comes back. A field of that object is undefined, not null,
    // so an isNull() check on the result also fails if the node has disappeared.
    QJsonObject node(const QString &id)
    {
        const QJsonArray rows = backend->get(u"/rest/v1/nodes?select=*&id=eq."_s + id, user.accessToken).array();
        return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
    }
    // The query starts with the table name. Row order is not fixed unless the query asks for it,
    // so tests that index into several rows must pass an order.
    QJsonArray rows(const QString &query) { return backend->get(u"/rest/v1/"_s + query, user.accessToken).array(); }
    // The reply is returned unchecked, because some tests care about the status and others go
    // straight to the body.
    BackendReply complete(const QString &id, bool cascade = true, const QString &zone = u"UTC"_s)
    {
        return backend->rpc(u"complete_node"_s,
            {{u"p_id"_s, id}, {u"p_tz"_s, zone}, {u"p_cascade_children"_s, cascade}}, user.accessToken);
    }

    LocalBackend server;
    // Points at the fixture's own server and owns nothing.
    LocalBackend *backend = &server;
    BackendUser user;
    // Id of the user's personal workspace, which insert() uses for rows that name none.
    QString workspace;
};

// One recurring task completed on the pinned day, and the due time expected for its successor.
struct OccurrenceCase {
    const char *name;
    QString frequency;
    qint64 interval;
    // "due_date" counts from the task's due day, "completion" from the day it is completed. Due 1
    // March and done on 4 March with a daily rule, the completion anchor gives 5 March, still at
    // the due time of 07:30.
    QString anchor;
    // A UTC timestamp, or null for a task without a due date. With null the successor falls on
    // midnight: 4 March plus two days is 2025-03-06T00:00:00.
    QJsonValue dueDate;
    // The last day allowed, inclusive, or null for no end. A weekly task due 4 March comes next on
    // 11 March: until 11 March it is still created, until 10 March it is not.
    QJsonValue until;
    // Decides which calendar day a timestamp belongs to. 23:30 UTC on 3 March is already 00:30 on
    // 4 March in Berlin, so the next day there is 5 March 00:30, or 4 March 23:30 UTC. Counted in
    // UTC the task is due on 3 March, 4 March is today and is skipped, and the result is 5 March
    // 23:30. An unknown zone gives the UTC result.
    QString zone;
    QJsonValue nextDue; // null: no occurrence
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const OccurrenceCase &c, std::ostream *os)
{
    *os << c.name;
}

class NextOccurrence : public NodeRpcs, public ::testing::WithParamInterface<OccurrenceCase> { };

// Today itself does not count as a next day. A task due 20 February with a three-day interval
// steps through 23 and 26 February, 1 March and 4 March, and lands on 7 March.
TEST_P(NextOccurrence, LandsOnTheFirstDayAfterToday)
{
    const OccurrenceCase &c = GetParam();
    // The stars are set so that the successor can be seen to inherit them.
    QJsonObject row {{u"id"_s, u"task-1"_s}, {u"recurrence_freq"_s, c.frequency},
        {u"recurrence_interval"_s, c.interval}, {u"recurrence_anchor"_s, c.anchor}, {u"due_date"_s, c.dueDate},
        {u"recurrence_until"_s, c.until}, {u"estimate_min"_s, 30}, {u"stars"_s, 2}};
    insert(row);
    const BackendReply reply = complete(u"task-1"_s, true, c.zone);
    ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
    // The completed task is no longer open, so what this filter leaves is the successor.
    const QJsonArray open = rows(u"nodes?select=id,due_date,status,series_id,stars&status=eq.open"_s);
    // At the end of a series the reply names no successor, and the empty list also shows that the
    // task itself was closed.
    if (c.nextDue.isNull()) {
        EXPECT_TRUE(reply.object().value(u"next_id"_s).isNull());
        EXPECT_TRUE(open.isEmpty());
        return;
    }
    ASSERT_EQ(open.size(), 1);
    const QJsonObject next = open.first().toObject();
    EXPECT_EQ(next.value(u"id"_s), reply.object().value(u"next_id"_s));
    EXPECT_TRUE(next.value(u"id"_s).toString().startsWith(u"node-"));
    // The first 19 characters are the date and time to the second, such as 2025-03-05T09:00:00.
    // Cutting there keeps fractions and the way the offset is written out of the comparison.
    EXPECT_EQ(next.value(u"due_date"_s).toString().left(19), c.nextDue.toString());
    // The task had no series id when inserted. Completion gives it its own id as the series, and
    // the successor carries the same one.
    EXPECT_EQ(next.value(u"series_id"_s), u"task-1"_s);
    EXPECT_EQ(next.value(u"stars"_s), 2);
    EXPECT_EQ(node(u"task-1"_s).value(u"series_id"_s), u"task-1"_s);
}

// Months and years are counted from the original day, not from a shortened one. 31 January steps
// to 28 February, which is past, and then to 31 March rather than 28 March. 29 February 2024 gives
// 28 February 2025, also past, and then 28 February 2026. The lambda turns each case name into
// part of the test name, so names must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(CompleteNode, NextOccurrence,
    ::testing::Values(OccurrenceCase {"DailyFromTheDueDay", u"daily"_s, 1, u"due_date"_s, u"2025-03-04T09:00:00Z"_s,
                          QJsonValue::Null, u"UTC"_s, u"2025-03-05T09:00:00"_s},
        OccurrenceCase {"LateCompletionSkipsPastDays", u"daily"_s, 3, u"due_date"_s, u"2025-02-20T09:00:00Z"_s,
            QJsonValue::Null, u"UTC"_s, u"2025-03-07T09:00:00"_s},
        OccurrenceCase {"WeeklyKeepsTheWeekday", u"weekly"_s, 1, u"due_date"_s, u"2025-03-04T08:15:00Z"_s,
            QJsonValue::Null, u"UTC"_s, u"2025-03-11T08:15:00"_s},
        OccurrenceCase {"MonthlyOnThe31stComesBackToThe31st", u"monthly"_s, 1, u"due_date"_s, u"2025-01-31T08:00:00Z"_s,
            QJsonValue::Null, u"UTC"_s, u"2025-03-31T08:00:00"_s},
        OccurrenceCase {"YearlyFromALeapDay", u"yearly"_s, 1, u"due_date"_s, u"2024-02-29T10:00:00Z"_s,
            QJsonValue::Null, u"UTC"_s, u"2026-02-28T10:00:00"_s},
        OccurrenceCase {"CompletionAnchorStartsToday", u"daily"_s, 1, u"completion"_s, u"2025-03-01T07:30:00Z"_s,
            QJsonValue::Null, u"UTC"_s, u"2025-03-05T07:30:00"_s},
        OccurrenceCase {"WithoutDueDateAtMidnight", u"daily"_s, 2, u"completion"_s, QJsonValue::Null, QJsonValue::Null,
            u"UTC"_s, u"2025-03-06T00:00:00"_s},
        OccurrenceCase {"LocalDayOfTheZone", u"daily"_s, 1, u"due_date"_s, u"2025-03-03T23:30:00Z"_s, QJsonValue::Null,
            u"Europe/Berlin"_s, u"2025-03-04T23:30:00"_s},
        OccurrenceCase {"UnknownZoneCountsAsUtc", u"daily"_s, 1, u"due_date"_s, u"2025-03-03T23:30:00Z"_s,
            QJsonValue::Null, u"Nowhere/Atlantis"_s, u"2025-03-05T23:30:00"_s},
        OccurrenceCase {"UntilReachedEndsTheSeries", u"weekly"_s, 1, u"due_date"_s, u"2025-03-04T09:00:00Z"_s,
            u"2025-03-10"_s, u"UTC"_s, QJsonValue::Null},
        OccurrenceCase {"LastDayOfTheSeries", u"weekly"_s, 1, u"due_date"_s, u"2025-03-04T09:00:00Z"_s, u"2025-03-11"_s,
            u"UTC"_s, u"2025-03-11T09:00:00"_s}),
    [](const ::testing::TestParamInfo<OccurrenceCase> &info) { return std::string(info.param.name); });

// The tree holds one node for each way the cascade can treat a descendant: open, dropped, already
// done, and a note without a status.
TEST_F(NodeRpcs, CompletionCascadesToOpenChildrenAndWritesCompletionRows)
{
    insert({{u"id"_s, u"goal"_s}, {u"kind"_s, u"goal"_s}});
    insert({{u"id"_s, u"parent"_s}, {u"goal_id"_s, u"goal"_s}, {u"project_id"_s, u"proj-1"_s},
        {u"created_at"_s, u"2025-01-02T03:04:05Z"_s}});
    // The child has no goal of its own, so the goal in its completion row can come only from the
    // parent.
    insert({{u"id"_s, u"child"_s}, {u"parent_id"_s, u"parent"_s}, {u"estimate_min"_s, 25}});
    // Dropped is not done: the cascade reaches through the child and turns this node to done as
    // well.
    insert({{u"id"_s, u"grandchild"_s}, {u"parent_id"_s, u"child"_s}, {u"status"_s, u"dropped"_s}});
    // Its earlier completion time must survive, and it must not get a second completion row.
    insert({{u"id"_s, u"done-child"_s}, {u"parent_id"_s, u"parent"_s}, {u"status"_s, u"done"_s},
        {u"completed_at"_s, u"2025-02-01T10:00:00Z"_s}});
    insert(
        {{u"id"_s, u"note"_s}, {u"parent_id"_s, u"parent"_s}, {u"kind"_s, u"note"_s}, {u"status"_s, QJsonValue::Null}});

    const BackendReply reply = complete(u"parent"_s);
    ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
    // The whole object is compared, so an added key in the reply fails here too. The node has no
    // parent and no recurrence, which makes both ids null and the flag false.
    EXPECT_EQ(reply.object(),
        (QJsonObject {
            {u"parent_id"_s, QJsonValue::Null}, {u"parent_now_complete"_s, false}, {u"next_id"_s, QJsonValue::Null}}));
    for (const QString id : {u"parent"_s, u"child"_s, u"grandchild"_s}) {
        EXPECT_EQ(node(id).value(u"status"_s), u"done"_s) << id.toStdString();
        // The clock is shifted, not stopped, so the time is compared only down to the minute.
        EXPECT_TRUE(node(id).value(u"completed_at"_s).toString().startsWith(u"2025-03-04T12:00")) << id.toStdString();
    }
    EXPECT_TRUE(node(u"done-child"_s).value(u"completed_at"_s).toString().startsWith(u"2025-02-01T10:00"));
    EXPECT_TRUE(node(u"note"_s).value(u"status"_s).isNull());

    const QJsonArray completions = rows(u"task_completions?select=node_id,created_at,estimate_min,is_root,project_id,"
                                        u"goal_id&order=node_id.asc"_s);
    // Rows for child, grandchild and parent, in that order because of the sort by node id. The
    // indexes below depend on it.
    ASSERT_EQ(completions.size(), 3);
    const QJsonObject child = completions.at(0).toObject();
    EXPECT_EQ(child.value(u"node_id"_s), u"child"_s);
    EXPECT_EQ(child.value(u"estimate_min"_s), 25);
    // Only the node named in the call is the root; those closed by the cascade are not.
    EXPECT_EQ(child.value(u"is_root"_s), false);
    EXPECT_EQ(child.value(u"goal_id"_s), u"goal"_s); // counted for the nearest goal up the parents
    EXPECT_EQ(completions.at(1).toObject().value(u"node_id"_s), u"grandchild"_s);
    const QJsonObject parent = completions.at(2).toObject();
    EXPECT_EQ(parent.value(u"is_root"_s), true);
    EXPECT_EQ(parent.value(u"project_id"_s), u"proj-1"_s);
    // The row carries the creation time of the node, not the time of completion.
    EXPECT_TRUE(parent.value(u"created_at"_s).toString().startsWith(u"2025-01-02T03:04:05"));
}

TEST_F(NodeRpcs, WithoutCascadeChildrenStayOpen)
{
    insert({{u"id"_s, u"parent"_s}});
    insert({{u"id"_s, u"child"_s}, {u"parent_id"_s, u"parent"_s}});
    ASSERT_EQ(complete(u"parent"_s, false).status, 200);
    EXPECT_EQ(node(u"child"_s).value(u"status"_s), u"open"_s);
}

// The note has no status and must not hold the parent open.
TEST_F(NodeRpcs, ParentIsNowCompleteWhenItsLastOpenChildIsCompleted)
{
    insert({{u"id"_s, u"parent"_s}});
    insert({{u"id"_s, u"first"_s}, {u"parent_id"_s, u"parent"_s}});
    insert({{u"id"_s, u"second"_s}, {u"parent_id"_s, u"parent"_s}});
    insert(
        {{u"id"_s, u"note"_s}, {u"parent_id"_s, u"parent"_s}, {u"kind"_s, u"note"_s}, {u"status"_s, QJsonValue::Null}});

    // The second child is still open at this point.
    EXPECT_EQ(complete(u"first"_s).object().value(u"parent_now_complete"_s), false);
    const QJsonObject last = complete(u"second"_s).object();
    EXPECT_EQ(last.value(u"parent_now_complete"_s), true);
    EXPECT_EQ(last.value(u"parent_id"_s), u"parent"_s);
    // The flag merely tells the caller that nothing is left to do below the parent. The parent
    // stays open until it is completed by a call of its own.
    EXPECT_EQ(node(u"parent"_s).value(u"status"_s), u"open"_s);
}

// Completing a note is answered with success and does nothing, unlike the work RPCs, which refuse
// notes with an error.
TEST_F(NodeRpcs, CompletingANoteChangesNothing)
{
    insert({{u"id"_s, u"note"_s}, {u"kind"_s, u"note"_s}, {u"status"_s, QJsonValue::Null}});
    ASSERT_EQ(complete(u"note"_s).status, 200);
    EXPECT_TRUE(node(u"note"_s).value(u"status"_s).isNull());
    EXPECT_TRUE(rows(u"task_completions?select=node_id"_s).isEmpty());
}

// The child is closed by the cascade together with its parent, yet its copy under the successor
// starts open again.
TEST_F(NodeRpcs, RecurringTaskCopiesItsTaskChildrenButNotItsNotes)
{
    insert({{u"id"_s, u"weekly"_s}, {u"recurrence_freq"_s, u"weekly"_s}, {u"due_date"_s, u"2025-03-04T09:00:00Z"_s}});
    insert({{u"id"_s, u"step"_s}, {u"parent_id"_s, u"weekly"_s}, {u"title"_s, u"Step"_s}});
    insert(
        {{u"id"_s, u"note"_s}, {u"parent_id"_s, u"weekly"_s}, {u"kind"_s, u"note"_s}, {u"status"_s, QJsonValue::Null}});
    const QString nextId = complete(u"weekly"_s).object().value(u"next_id"_s).toString();
    // A null next_id turns into an empty string, which would make the query below look for the
    // wrong parent.
    ASSERT_FALSE(nextId.isEmpty());
    const QJsonArray copies = rows(u"nodes?select=title,status,kind&parent_id=eq."_s + nextId);
    // Comparing the whole array also shows that the note was not copied.
    EXPECT_EQ(
        copies, (QJsonArray {QJsonObject {{u"title"_s, u"Step"_s}, {u"status"_s, u"open"_s}, {u"kind"_s, u"task"_s}}}));
}

// The first completion creates the successor, and reopening leaves it in place. The second
// completion must recognize it instead of adding another.
TEST_F(NodeRpcs, ReopenClearsTheCompletionAndNeverDuplicatesTheOccurrence)
{
    insert({{u"id"_s, u"daily"_s}, {u"recurrence_freq"_s, u"daily"_s}, {u"due_date"_s, u"2025-03-04T09:00:00Z"_s}});
    ASSERT_EQ(complete(u"daily"_s).status, 200);
    const BackendReply reopened = backend->rpc(u"reopen_node"_s, {{u"p_id"_s, u"daily"_s}}, user.accessToken);
    EXPECT_EQ(reopened.status, 204);
    EXPECT_EQ(node(u"daily"_s).value(u"status"_s), u"open"_s);
    EXPECT_TRUE(node(u"daily"_s).value(u"completed_at"_s).isNull());
    // Reopening removes the completion row, so completing again leaves one row and not two.
    EXPECT_TRUE(rows(u"task_completions?select=node_id"_s).isEmpty());

    ASSERT_EQ(complete(u"daily"_s).status, 200);
    // The task is done again, so the one open node is the successor from the first completion.
    EXPECT_EQ(rows(u"nodes?select=id&status=eq.open"_s).size(), 1);
    EXPECT_EQ(rows(u"task_completions?select=node_id"_s).size(), 1);
}

TEST_F(NodeRpcs, NodesOfOtherUsersAreNotFound)
{
    insert({{u"id"_s, u"mine"_s}});
    // The second user is created on the real clock, as in SetUp, and the clock is shifted back
    // afterwards.
    backend->setClockOffset(0);
    const BackendUser other = backend->createUser();
    backend->setClockOffset(serverNow.toSecsSinceEpoch() - QDateTime::currentSecsSinceEpoch());
    // The arguments are valid apart from the owner of the node. For the move, the target workspace
    // is foreign to the caller too, and the expected message shows that the node is looked up
    // first.
    for (const auto &[name, args] : std::initializer_list<std::pair<QString, QJsonObject>> {
             {u"complete_node"_s, {{u"p_id"_s, u"mine"_s}, {u"p_tz"_s, u"UTC"_s}, {u"p_cascade_children"_s, true}}},
             {u"reopen_node"_s, {{u"p_id"_s, u"mine"_s}}},
             {u"set_node_started"_s, {{u"p_id"_s, u"mine"_s}, {u"p_started"_s, true}}},
             {u"log_task_session"_s,
                 {{u"p_node_id"_s, u"mine"_s}, {u"p_minutes"_s, 5}, {u"p_worked_on"_s, u"2025-03-04"_s}}},
             {u"move_node_to_workspace"_s,
                 {{u"p_node_id"_s, u"mine"_s}, {u"p_workspace_id"_s, workspace}, {u"p_files_copied"_s, false}}}}) {
        const BackendReply reply = backend->rpc(name, args, other.accessToken);
        EXPECT_EQ(reply.status, 400) << name.toStdString();
        EXPECT_EQ(reply.object().value(u"message"_s), u"node_not_found"_s) << name.toStdString();
    }
    // Read with the owner's token, since the other user would not find the row.
    EXPECT_EQ(node(u"mine"_s).value(u"status"_s), u"open"_s);
}

// Three nodes move: the root, a file and a note. A parent and goal stay behind, as does a follower
// whose goal is the root, so links crossing the border are covered in both directions.
TEST_F(NodeRpcs, MoveTakesTheSubtreeItsCommentsAndInnerEdges)
{
    const QString target
        = backend
              ->rpc(u"create_workspace"_s,
                  {{u"p_name"_s, u"Work"_s}, {u"p_color"_s, u"#123456"_s}, {u"p_icon"_s, QJsonValue::Null}},
                  user.accessToken)
              .object()
              .value(u"id"_s)
              .toString();
    ASSERT_FALSE(target.isEmpty());
    insert({{u"id"_s, u"outside"_s}});
    // Both links lead out of the subtree, so both must be null after the move.
    insert({{u"id"_s, u"root"_s}, {u"parent_id"_s, u"outside"_s}, {u"goal_id"_s, u"outside"_s}});
    insert({{u"id"_s, u"file"_s}, {u"parent_id"_s, u"root"_s}, {u"kind"_s, u"file"_s}, {u"status"_s, QJsonValue::Null},
        {u"file_path"_s, QString(workspace + u"/file/a.pdf"_s)}});
    // The first link points into the note's own folder, the second into the folder of a node that
    // does not move. Only the first may be rewritten.
    insert({{u"id"_s, u"note"_s}, {u"parent_id"_s, u"root"_s}, {u"kind"_s, u"note"_s}, {u"status"_s, QJsonValue::Null},
        {u"body"_s,
            QString(u"![x](kirt-file://"_s + workspace + u"/note/x.png)\n![y](kirt-file://"_s + workspace
                + u"/other/y.png)"_s)}});
    insert({{u"id"_s, u"follower"_s}, {u"goal_id"_s, u"root"_s}});
    // The client has copied the files under the moved nodes' own folders, and only those.
    QJsonArray copies;
    for (const QString &path : {QString(target + u"/file/a.pdf"_s), QString(target + u"/note/x.png"_s)})
        copies.append(QJsonObject {{u"bucket"_s, u"node-files"_s}, {u"path"_s, path},
            {u"content_type"_s, u"application/octet-stream"_s}, {u"data_base64"_s, u"eA=="_s}});
    // The copies must be in storage before the move is called, because the call states that the
    // files have been copied.
    backend->loadFixture({{u"objects"_s, copies}});
    // The first edge lies inside the subtree and the second crosses its border.
    for (const auto &[from, to] : {std::pair {u"root"_s, u"file"_s}, std::pair {u"outside"_s, u"root"_s}})
        backend->post(u"/rest/v1/edges"_s,
            QJsonObject {{u"from_node"_s, from}, {u"to_node"_s, to}, {u"workspace_id"_s, workspace}}, user.accessToken);
    // The comment hangs on a descendant, not on the root, so moving the root's comments alone
    // would not be enough.
    backend->post(u"/rest/v1/node_comments"_s,
        QJsonObject {
            {u"id"_s, u"comm-1"_s}, {u"node_id"_s, u"note"_s}, {u"workspace_id"_s, workspace}, {u"content"_s, u"hi"_s}},
        user.accessToken);

    const BackendReply reply = backend->rpc(u"move_node_to_workspace"_s,
        {{u"p_node_id"_s, u"root"_s}, {u"p_workspace_id"_s, target}, {u"p_files_copied"_s, true}}, user.accessToken);
    ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
    // The reply is the number of nodes moved.
    EXPECT_EQ(reply.json(), 3);
    const QJsonObject root = node(u"root"_s);
    EXPECT_EQ(root.value(u"workspace_id"_s), target);
    EXPECT_TRUE(root.value(u"parent_id"_s).isNull());
    EXPECT_TRUE(root.value(u"goal_id"_s).isNull());
    EXPECT_EQ(node(u"file"_s).value(u"file_path"_s), QString(target + u"/file/a.pdf"_s));
    EXPECT_EQ(node(u"note"_s).value(u"body"_s),
        QString(u"![x](kirt-file://"_s + target + u"/note/x.png)\n![y](kirt-file://"_s + workspace + u"/other/y.png)"_s))
        << "a link to a file that was not copied keeps pointing at the file";
    EXPECT_EQ(node(u"outside"_s).value(u"workspace_id"_s), workspace);
    // The follower stays in the old workspace, and its goal is cleared because that goal has left.
    EXPECT_TRUE(node(u"follower"_s).value(u"goal_id"_s).isNull());
    EXPECT_EQ(rows(u"node_comments?select=workspace_id"_s), (QJsonArray {QJsonObject {{u"workspace_id"_s, target}}}));
    // The query has no workspace filter, so the crossing edge is gone and not just left behind in
    // the old workspace.
    EXPECT_EQ(rows(u"edges?select=from_node,workspace_id"_s),
        (QJsonArray {QJsonObject {{u"from_node"_s, u"root"_s}, {u"workspace_id"_s, target}}}));
}

// The caller owns the node here, so the refusal concerns the target: status 403, where an unknown
// node gives 400. The clock can stay on real time because no date is compared.
TEST_F(NodeRpcs, MoveIntoAForeignWorkspaceIsRefused)
{
    insert({{u"id"_s, u"root"_s}});
    backend->setClockOffset(0);
    const BackendUser other = backend->createUser();
    const QString foreign = backend->rpc(u"ensure_personal_workspace"_s, {}, other.accessToken).json().toString();
    const BackendReply reply = backend->rpc(u"move_node_to_workspace"_s,
        {{u"p_node_id"_s, u"root"_s}, {u"p_workspace_id"_s, foreign}, {u"p_files_copied"_s, false}}, user.accessToken);
    EXPECT_EQ(reply.status, 403);
    EXPECT_EQ(node(u"root"_s).value(u"workspace_id"_s), workspace);
}

// Minutes add up over the calls, 25 and 25 to 50, while the remaining time replaces the estimate:
// 60, then 20, then 5.
TEST_F(NodeRpcs, LoggedSessionAddsMinutesAndMovesTheDates)
{
    insert({{u"id"_s, u"task"_s}, {u"estimate_min"_s, 60}});
    const QJsonObject args {{u"p_node_id"_s, u"task"_s}, {u"p_minutes"_s, 25}, {u"p_remaining_min"_s, 20},
        {u"p_note"_s, u"half way"_s}, {u"p_next_date"_s, u"2025-03-06T08:00:00.000Z"_s},
        {u"p_worked_on"_s, u"2025-03-04"_s}};
    const BackendReply first = backend->rpc(u"log_task_session"_s, args, user.accessToken);
    ASSERT_EQ(first.status, 200) << first.body.toStdString();
    QJsonObject again = args;
    again.insert(u"p_remaining_min"_s, 5);
    // A null next date leaves the stored dates alone, so the values from the first call must still
    // be there at the end.
    again.insert(u"p_next_date"_s, QJsonValue::Null);
    const QJsonObject row = backend->rpc(u"log_task_session"_s, again, user.accessToken).object();
    EXPECT_EQ(row.value(u"worked_min"_s), 50);
    EXPECT_EQ(row.value(u"estimate_min"_s), 5);
    EXPECT_EQ(row.value(u"estimate_original_min"_s), 60); // the first estimate stays the original
    // The single next date is written to both the due date and the defer date.
    EXPECT_TRUE(row.value(u"due_date"_s).toString().startsWith(u"2025-03-06T08:00:00"));
    EXPECT_TRUE(row.value(u"defer_date"_s).toString().startsWith(u"2025-03-06T08:00:00"));
    // Logging work also marks the task as started, without a call to set_node_started.
    EXPECT_TRUE(row.value(u"started_at"_s).toString().startsWith(u"2025-03-04T12:00"));
    EXPECT_TRUE(row.value(u"last_worked_at"_s).toString().startsWith(u"2025-03-04T12:00"));
}

// Two calls aim at a note, and the others carry one bad argument each for a valid task, so each
// reason can be traced to a single cause.
TEST_F(NodeRpcs, WorkRpcsRefuseNotesAndBadInput)
{
    insert({{u"id"_s, u"note"_s}, {u"kind"_s, u"note"_s}, {u"status"_s, QJsonValue::Null}});
    insert({{u"id"_s, u"task"_s}});
    const struct {
        QString name;
        QJsonObject args;
        QString reason;
    } cases[] = {
        {u"set_node_started"_s, {{u"p_id"_s, u"note"_s}, {u"p_started"_s, true}}, u"invalid_node_kind"_s},
        {u"log_task_session"_s, {{u"p_node_id"_s, u"note"_s}, {u"p_minutes"_s, 5}, {u"p_worked_on"_s, u"2025-03-04"_s}},
            u"invalid_node_kind"_s},
        {u"log_task_session"_s,
            {{u"p_node_id"_s, u"task"_s}, {u"p_minutes"_s, -5}, {u"p_worked_on"_s, u"2025-03-04"_s}},
            u"invalid_minutes"_s},
        {u"log_task_session"_s, {{u"p_node_id"_s, u"task"_s}, {u"p_minutes"_s, 5}, {u"p_worked_on"_s, u"4.3.2025"_s}},
            u"invalid_worked_on"_s},
        {u"log_task_session"_s,
            {{u"p_node_id"_s, u"task"_s}, {u"p_minutes"_s, 5}, {u"p_worked_on"_s, u"2025-03-04"_s},
                {u"p_next_date"_s, u"soon"_s}},
            u"invalid_next_date"_s},
    };
    for (const auto &c : cases) {
        const BackendReply reply = backend->rpc(c.name, c.args, user.accessToken);
        EXPECT_EQ(reply.status, 400) << c.reason.toStdString();
        EXPECT_EQ(reply.object().value(u"message"_s), c.reason);
    }
    // A refused call must leave no minutes behind, not even when the minutes were valid and the
    // date was not.
    EXPECT_TRUE(node(u"task"_s).value(u"worked_min"_s).isNull());
}

TEST_F(NodeRpcs, StartedMarkIsSetAndCleared)
{
    insert({{u"id"_s, u"task"_s}});
    const QJsonObject started
        = backend->rpc(u"set_node_started"_s, {{u"p_id"_s, u"task"_s}, {u"p_started"_s, true}}, user.accessToken)
              .object();
    EXPECT_TRUE(started.value(u"started_at"_s).toString().startsWith(u"2025-03-04T12:00"));
    const QJsonObject cleared
        = backend->rpc(u"set_node_started"_s, {{u"p_id"_s, u"task"_s}, {u"p_started"_s, false}}, user.accessToken)
              .object();
    // The key stays in the returned row with a null value; an absent key would be undefined and
    // fail here.
    EXPECT_TRUE(cleared.value(u"started_at"_s).isNull());
}

} // namespace
