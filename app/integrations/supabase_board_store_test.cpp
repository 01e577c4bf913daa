// The board store against the real local backend.

#include "integrations/backend_errors.h"
#include "integrations/supabase_board_store.h"
#include "testing/signed_in_backend.h"
#include "testing/unreachable_backend.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using kirt::testing::SignedInBackend;

namespace kirt {
namespace {

// GoogleTest builds a new fixture object for each test, so each one starts with its own signed-in
// backend and store.
class BoardStoreTest : public ::testing::Test {
protected:
    SignedInBackend backend;
    // Members are built in declaration order and destroyed in reverse. The store keeps pointers
    // into backend, so it has to be declared after it.
    SupabaseBoardStore store {&backend.client, backend.sync.get()};
};

TEST_F(BoardStoreTest, FoldersAreAddedRenamedAndDeletedByName)
{
    // "Ideas" is inserted twice to show that equal names are stored as separate areas.
    for (const QString &name : {u"Ideas"_s, u"Trips"_s, u"Ideas"_s})
        backend.run(store.insertArea(backend.workspace, name));
    EXPECT_EQ(backend.run(store.loadAreas(backend.workspace)), (QStringList {u"Ideas"_s, u"Trips"_s, u"Ideas"_s}));

    backend.run(store.updateArea(u"Journeys"_s, u"Trips"_s, backend.workspace));
    backend.run(store.updateArea(u"Anything"_s, u"Missing"_s, backend.workspace)); // no row: still fine
    // A single delete by name has to remove both "Ideas" rows, which leaves only the renamed one.
    backend.run(store.deleteArea(backend.workspace, u"Ideas"_s));
    EXPECT_EQ(backend.run(store.loadAreas(backend.workspace)), QStringList {u"Journeys"_s});
}

TEST_F(BoardStoreTest, ProjectsAndCommentsComeBackAsStored)
{
    const QJsonObject project = backend.run(store.upsertProject({{u"id"_s, u"proj-1"_s}, {u"name"_s, u"Garden"_s},
        {u"color"_s, u"#336699"_s}, {u"workspace_id"_s, backend.workspace}}));
    EXPECT_EQ(project.value(u"name"_s), u"Garden"_s);
    EXPECT_TRUE(project.value(u"created_at"_s).isString()); // filled by the backend
    // A second project makes both the created_at order and the delete below meaningful: proj-1 was
    // stored first, so it must come first, and proj-2 must survive.
    backend.run(
        store.upsertProject({{u"id"_s, u"proj-2"_s}, {u"name"_s, u"House"_s}, {u"workspace_id"_s, backend.workspace}}));
    const QJsonArray projects = backend.run(store.loadProjects(backend.workspace));
    ASSERT_EQ(projects.size(), 2);
    EXPECT_EQ(projects.at(0).toObject().value(u"id"_s), u"proj-1"_s);
    backend.run(store.deleteProject(u"proj-1"_s));
    EXPECT_EQ(backend.run(store.loadProjects(backend.workspace)).size(), 1);

    const QJsonObject comment = backend.run(store.upsertNodeComment({{u"id"_s, u"comm-1"_s},
        {u"workspace_id"_s, backend.workspace}, {u"node_id"_s, u"task-1"_s}, {u"content"_s, u"Looks good"_s}}));
    // The row sent has no user_id; the backend fills in the signed-in user.
    EXPECT_EQ(comment.value(u"user_id"_s), backend.user.id);
    EXPECT_EQ(backend.run(store.loadNodeComments(backend.workspace)).size(), 1);
    backend.run(store.deleteNodeComment(u"comm-1"_s));
    EXPECT_TRUE(backend.run(store.loadNodeComments(backend.workspace)).isEmpty());
}

TEST_F(BoardStoreTest, TagsAreOrderedByName)
{
    // "work" is stored before "home", so finding "home" first proves the sorting by name and not
    // the insertion order.
    for (const QString &name : {u"work"_s, u"home"_s})
        backend.run(store.upsertTag({{u"id"_s, QString(u"tag-"_s + name)}, {u"name"_s, name}, {u"icon"_s, u"hash"_s},
            {u"workspace_id"_s, backend.workspace}}));
    const QJsonArray tags = backend.run(store.loadTags(backend.workspace));
    ASSERT_EQ(tags.size(), 2);
    EXPECT_EQ(tags.at(0).toObject().value(u"name"_s), u"home"_s);
    backend.run(store.deleteTag(u"tag-home"_s));
    EXPECT_EQ(backend.run(store.loadTags(backend.workspace)).size(), 1);
}

TEST_F(BoardStoreTest, RefusedWritesFailAfterTheSecondTry)
{
    // Drops what was recorded earlier, so that the count below covers only this write.
    backend.requests.clear();
    // A tag without a name breaks the table's rule.
    EXPECT_THROW(
        backend.run(store.upsertTag({{u"id"_s, u"tag-1"_s}, {u"workspace_id"_s, backend.workspace}})), BackendError);
    // Two POSTs show that the sync guard tries a refused write once more before the error reaches
    // the caller.
    EXPECT_EQ(backend.takeRequests("POST", u"/rest/v1/tags"_s).size(), 2);
}

TEST_F(BoardStoreTest, WorkdayCapacityAddsNewDaysAndKeepsStoredOnes)
{
    backend.requests.clear();
    // An empty map must report success, and the next check proves that it did so without any
    // request.
    EXPECT_TRUE(backend.run(store.saveWorkdayCapacity(backend.workspace, {})));
    EXPECT_TRUE(backend.requests.isEmpty());

    // The second save sends 90 for the day already stored with 240, plus two new days. The load
    // must then show 240 unchanged and 300 added.
    EXPECT_TRUE(backend.run(store.saveWorkdayCapacity(backend.workspace, {{u"2025-03-03"_s, 240}})));
    EXPECT_TRUE(backend.run(store.saveWorkdayCapacity(
        backend.workspace, {{u"2025-03-03"_s, 90}, {u"2025-03-04"_s, 300}, {u"2025-02-28"_s, 60}})));
    // 2025-02-28 was stored as well, but lies before the first day asked for, so it must not
    // appear.
    const auto loaded = backend.run(store.loadWorkdayCapacity(backend.workspace, u"2025-03-01"_s));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, (QMap<QString, qint64> {{u"2025-03-03"_s, 240}, {u"2025-03-04"_s, 300}}));
}

TEST_F(BoardStoreTest, HistoryCallsAnswerNothingWhenTheBackendIsDown)
{
    // Only the client is unreachable. The coordinator is the working one, which does not matter
    // here, as none of the calls below goes through the sync guard.
    BackendClient down(BackendClient::Options {{testing::unreachableBackendAddress(), u"anon"_s}});
    SupabaseBoardStore offline {&down, backend.sync.get()};
    EXPECT_FALSE(backend.run(offline.saveWorkdayCapacity(backend.workspace, {{u"2025-03-03"_s, 1}})));
    // An optional is false only when it holds nothing, so these checks tell a failed load from one
    // that succeeded with an empty result.
    EXPECT_FALSE(backend.run(offline.loadWorkdayCapacity(backend.workspace, u"2025-03-01"_s)));
    EXPECT_FALSE(backend.run(offline.loadTaskCompletions(backend.workspace, QDateTime::currentDateTime())));
    EXPECT_FALSE(backend.run(offline.loadGoalCompletions(backend.workspace)));
    // A refused tag load that is not a missing table still fails.
    EXPECT_THROW(backend.run(offline.loadTags(backend.workspace)), BackendError);
}

// Completion rows come only from "complete_node"; the test completes tasks through it.
class CompletionHistoryTest : public BoardStoreTest {
protected:
    // Seeds all tasks in one go, then completes them one by one through the backend function. An
    // empty goalId gives tasks without a goal, stored as JSON null.
    void completeTasks(int count, const QString &goalId)
    {
        QJsonArray rows;
        // The index is padded to four digits, as in "t-goal-1-0000", so that text order equals
        // number order for up to 10000 tasks. The check on the first goal completion relies on
        // this.
        for (int i = 0; i < count; ++i)
            rows.append(QJsonObject {{u"id"_s, u"t-%1-%2"_s.arg(goalId).arg(i, 4, 10, QChar(u'0'))},
                {u"title"_s, u"t"_s}, {u"workspace_id"_s, backend.workspace},
                {u"goal_id"_s, goalId.isEmpty() ? QJsonValue() : QJsonValue(goalId)}});
        backend.seed(u"nodes"_s, rows);
        for (const QJsonValue &row : rows) {
            const auto reply = backend.server().rpc(u"complete_node"_s,
                {{u"p_id"_s, row.toObject().value(u"id"_s)}, {u"p_tz"_s, u"UTC"_s}, {u"p_cascade_children"_s, true}},
                backend.user.accessToken);
            // A fatal assertion leaves only this helper, not the test that called it. The test
            // goes on, with the failure recorded.
            ASSERT_EQ(reply.status, 200);
        }
    }
};

TEST_F(CompletionHistoryTest, TaskCompletionsSinceAStartTime)
{
    completeTasks(3, {});
    // The start lies 91 days back, far enough to include the completions made a moment ago.
    const auto all
        = backend.run(store.loadTaskCompletions(backend.workspace, QDateTime::currentDateTime().addDays(-91)));
    ASSERT_TRUE(all);
    EXPECT_EQ(all->size(), 3);
    // QJsonObject returns its keys sorted, so the expected list is alphabetical and not in the
    // order of the select. It also proves that goal_id is not loaded here.
    EXPECT_EQ(all->first().toObject().keys(),
        (QStringList {u"completed_at"_s, u"created_at"_s, u"deadline"_s, u"estimate_min"_s, u"is_root"_s, u"node_id"_s,
            u"project_id"_s}));
    // With a start one hour ahead nothing can match, yet the optional must hold an empty array,
    // since the request itself succeeded.
    const auto none
        = backend.run(store.loadTaskCompletions(backend.workspace, QDateTime::currentDateTime().addSecs(3600)));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->isEmpty());
}

TEST_F(CompletionHistoryTest, GoalCompletionsOfExactlyAThousandTakeTwoPages)
{
    // Exactly one full page, the boundary case: the loader cannot tell from it that no more rows
    // follow.
    completeTasks(1000, u"goal-1"_s);
    // Two completions without a goal, which the not-null filter must leave out, so the size stays
    // at 1000.
    completeTasks(2, {});
    backend.requests.clear();
    const auto goals = backend.run(store.loadGoalCompletions(backend.workspace));
    ASSERT_TRUE(goals);
    EXPECT_EQ(goals->size(), 1000);
    EXPECT_EQ(goals->first().toObject().value(u"goal_id"_s), u"goal-1"_s);
    EXPECT_EQ(goals->first().toObject().value(u"node_id"_s), u"t-goal-1-0000"_s);
    // The first request returns 1000 rows, the second finds none and ends the paging.
    EXPECT_EQ(backend.takeRequests("GET", u"/rest/v1/task_completions"_s).size(), 2);
}

} // namespace
} // namespace kirt
