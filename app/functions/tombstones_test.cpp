#include "functions/tombstones.h"

#include "testing/case_name.h"
#include "testing/json_rows.h"
#include "testing/node_builders.h"

#include <gtest/gtest.h>

using namespace kirt;
using namespace kirt::testing;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

TEST(TombstoneFromRow, BuildsADoneTaskWithOnlyTheRowsFacts)
{
    const auto tombstone = tombstoneFromRow(jsonRow(R"({
        "node_id": "node-7", "completed_at": "2024-03-10T14:00:00Z", "created_at": "2024-03-01T08:00:00Z",
        "estimate_min": 30, "is_root": false, "project_id": "proj-1", "deadline": "2024-03-12T00:00:00Z",
        "goal_id": "goal-1"})"));
    ASSERT_TRUE(tombstone);

    Node expected;
    expected.id = s("node-7");
    expected.title = QString();
    expected.kind = s("task");
    expected.facets = {s("task")};
    expected.status = s("done");
    expected.deadline = utcAt(2024, 3, 12);
    expected.estimateMin = 30;
    expected.parentId = deletedParentMarker();
    expected.goalId = s("goal-1");
    expected.projectId = s("proj-1");
    expected.createdAt = utcAt(2024, 3, 1, 8);
    expected.updatedAt = utcAt(2024, 3, 10, 14);
    expected.touchedAt = utcAt(2024, 3, 10, 14);
    expected.completedAt = utcAt(2024, 3, 10, 14);
    EXPECT_EQ(*tombstone, expected);
    EXPECT_EQ(deletedParentMarker().size(), 8);
    EXPECT_EQ(deletedParentMarker().at(0), QChar(u'\0'));
}

TEST(TombstoneFromRow, KeepsTimesInTheZoneTheyWereWrittenIn)
{
    const auto tombstone
        = tombstoneFromRow(jsonRow(R"({"node_id": "a", "completed_at": "2024-03-10T00:30:00+01:00"})"));
    ASSERT_TRUE(tombstone);
    EXPECT_EQ(tombstone->completedAt->timeSpec(), Qt::UTC);
    EXPECT_EQ(*tombstone->completedAt, utcAt(2024, 3, 9, 23, 30));
    // Without a creation time the completion time stands in.
    EXPECT_EQ(tombstone->createdAt, *tombstone->completedAt);
}

struct RowCase {
    const char *name;
    const char *json;
    bool gives;
    std::optional<qint64> estimate = std::nullopt;
    bool root = true;
    std::optional<QString> goalId = std::nullopt;
};

class TombstoneRows : public ::testing::TestWithParam<RowCase> { };

TEST_P(TombstoneRows, ReadEachColumnLeniently)
{
    const RowCase c = GetParam();
    const auto tombstone = tombstoneFromRow(jsonRow(c.json));
    ASSERT_EQ(tombstone.has_value(), c.gives) << c.name;
    if (!tombstone)
        return;
    EXPECT_EQ(tombstone->estimateMin, c.estimate) << c.name;
    EXPECT_EQ(!tombstone->parentId.has_value(), c.root) << c.name;
    EXPECT_EQ(tombstone->goalId, c.goalId) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Tombstones, TombstoneRows,
    ::testing::Values(RowCase {"no_node_id", R"({"completed_at": "2024-03-10T14:00:00Z"})", false},
        RowCase {"null_node_id", R"({"node_id": null, "completed_at": "2024-03-10T14:00:00Z"})", false},
        RowCase {"no_completion", R"({"node_id": "a"})", false},
        RowCase {"malformed_completion", R"({"node_id": "a", "completed_at": "yesterday"})", false},
        RowCase {"malformed_creation", R"({"node_id": "a", "completed_at": "2024-03-10", "created_at": "x"})", true},
        RowCase {"real_estimate", R"({"node_id": "a", "completed_at": "2024-03-10", "estimate_min": 45.9})", true, 45},
        RowCase {"text_estimate", R"({"node_id": "a", "completed_at": "2024-03-10", "estimate_min": "45"})", true},
        RowCase {"huge_estimate", R"({"node_id": "a", "completed_at": "2024-03-10", "estimate_min": 1e300})", true},
        RowCase {"root", R"({"node_id": "a", "completed_at": "2024-03-10", "is_root": true})", true},
        RowCase {"subtask", R"({"node_id": "a", "completed_at": "2024-03-10", "is_root": false})", true, {}, false},
        RowCase {"root_as_text", R"({"node_id": "a", "completed_at": "2024-03-10", "is_root": "false"})", true},
        RowCase {"empty_goal", R"({"node_id": "a", "completed_at": "2024-03-10", "goal_id": ""})", true},
        RowCase {"goal", R"({"node_id": "a", "completed_at": "2024-03-10", "goal_id": "g"})", true, {}, true,
            QStringLiteral("g")}),
    CaseName());

TEST(TombstoneFromRow, FallsBackToTheCompletionForAMalformedCreation)
{
    const auto tombstone = tombstoneFromRow(jsonRow(R"({"node_id": 42, "completed_at": "2024-03-10T09:00:00Z",
        "created_at": "soon", "deadline": "never", "project_id": 3})"));
    ASSERT_TRUE(tombstone);
    EXPECT_EQ(tombstone->id, s("42"));
    EXPECT_EQ(tombstone->createdAt, utcAt(2024, 3, 10, 9));
    EXPECT_FALSE(tombstone->deadline);
    EXPECT_EQ(tombstone->projectId, s("3"));
}

namespace {

Node withParent(Node node, const char *parent)
{
    node.parentId = s(parent);
    return node;
}

Node withGoal(Node node, const char *goal)
{
    node.goalId = s(goal);
    return node;
}

} // namespace

TEST(TombstonesOfRemoved, OnlyDoneTasksWithACompletionLeaveATombstone)
{
    const QDateTime done = localAt(2024, 3, 10, 15);
    Node kept = doneTask(s("kept"), done);
    Node removed = doneTask(s("removed"), done, 25);
    removed.deadline = localAt(2024, 3, 11);
    removed.projectId = s("proj-1");
    Node open = openTask(s("open"));
    Node note = doneTask(s("note"), done);
    note.kind = s("note");
    // The statistics would count it by its facet, but the tombstone rule goes by kind alone.
    Node goalWithTaskFacet = doneTask(s("goal"), done);
    goalWithTaskFacet.kind = s("goal");
    Node noCompletion = doneTask(s("nocompletion"), done);
    noCompletion.completedAt.reset();
    Node dropped = doneTask(s("dropped"), done);
    dropped.status = s("dropped");

    const QList<Node> before {kept, removed, open, note, goalWithTaskFacet, noCompletion, dropped};
    const QList<Node> tombstones = tombstonesOfRemoved(before, {kept});
    ASSERT_EQ(tombstones.size(), 1);
    const Node &t = tombstones.first();
    EXPECT_EQ(t.id, s("removed"));
    EXPECT_EQ(t.title, QString());
    EXPECT_EQ(t.estimateMin, 25);
    EXPECT_EQ(t.deadline, localAt(2024, 3, 11));
    EXPECT_EQ(t.projectId, s("proj-1"));
    EXPECT_EQ(t.createdAt, removed.createdAt);
    EXPECT_EQ(t.completedAt, done);
    EXPECT_EQ(t.updatedAt, done);
    EXPECT_EQ(t.touchedAt, done);
    EXPECT_FALSE(t.parentId);
    EXPECT_FALSE(t.goalId);
}

TEST(TombstonesOfRemoved, ASubtaskTakesTheGoalOfItsDeletedParentAndTheMarker)
{
    const QDateTime done = localAt(2024, 3, 10, 15);
    const Node goal = withGoal(openTask(s("parent")), "goal-1");
    const Node child = withParent(doneTask(s("child"), done), "parent");
    const Node other = withParent(doneTask(s("other"), done), "missing");
    const QList<Node> tombstones = tombstonesOfRemoved({goal, child, other}, {});
    ASSERT_EQ(tombstones.size(), 2);
    EXPECT_EQ(tombstones[0].id, s("child"));
    EXPECT_EQ(tombstones[0].goalId, s("goal-1"));
    EXPECT_EQ(tombstones[0].parentId, deletedParentMarker());
    EXPECT_EQ(tombstones[1].id, s("other"));
    EXPECT_FALSE(tombstones[1].goalId);
    EXPECT_EQ(tombstones[1].parentId, deletedParentMarker());
}

TEST(CountedGoalId, TheNearestLinkUpTheParentsWinsAndACycleGivesNone)
{
    const Node top = withGoal(openTask(s("top")), "goal-top");
    const Node middle = withGoal(withParent(openTask(s("middle")), "top"), "goal-middle");
    const Node leaf = withParent(openTask(s("leaf")), "middle");
    const Node own = withGoal(withParent(openTask(s("own")), "middle"), "goal-own");
    const Node a = withParent(openTask(s("a")), "b");
    const Node b = withParent(openTask(s("b")), "a");
    Node emptyLink = withParent(openTask(s("empty")), "top");
    emptyLink.goalId = QString();
    const QHash<QString, const Node *> byId {
        {top.id, &top}, {middle.id, &middle}, {leaf.id, &leaf}, {own.id, &own}, {a.id, &a}, {b.id, &b}};

    EXPECT_EQ(countedGoalIdOf(leaf, byId), s("goal-middle"));
    EXPECT_EQ(countedGoalIdOf(own, byId), s("goal-own"));
    EXPECT_EQ(countedGoalIdOf(emptyLink, byId), s("goal-top"));
    EXPECT_EQ(countedGoalIdOf(a, byId), std::nullopt);
    EXPECT_EQ(countedGoalIdOf(withParent(openTask(s("x")), "gone"), byId), std::nullopt);
}

TEST(WithTombstones, AppendsOnlyNewIdsAndKeepsTheBaseAsItIs)
{
    const QDateTime done = localAt(2024, 3, 10, 15);
    const QList<Node> base {openTask(s("a")), openTask(s("b")), openTask(s("a"))};

    const QList<Node> same = withTombstones(base, {});
    EXPECT_EQ(same.constData(), base.constData());

    const QList<Node> merged
        = withTombstones(base, {doneTask(s("b"), done), doneTask(s("c"), done), doneTask(s("c"), done.addDays(1))});
    QStringList ids;
    for (const Node &n : merged)
        ids.append(n.id);
    EXPECT_EQ(ids, (QStringList {s("a"), s("b"), s("a"), s("c")}));
    EXPECT_EQ(merged[1].status, s("open"));
    EXPECT_EQ(merged[3].completedAt, done);
    EXPECT_EQ(base.size(), 3);

    // The statistics merge by address, with the same rule.
    const QList<Node> tombstones {doneTask(s("b"), done), doneTask(s("c"), done)};
    const NodeRefs baseRefs = refsOf(base);
    EXPECT_EQ(withTombstones(baseRefs, {}).constData(), baseRefs.constData());
    const NodeRefs refs = withTombstones(baseRefs, refsOf(tombstones));
    ASSERT_EQ(refs.size(), 4);
    EXPECT_EQ(refs[1], &base[1]);
    EXPECT_EQ(refs[3], &tombstones[1]);
}

TEST(GoalTombstoneIndex, ListsEachDeletedTaskOnceUnderItsGoal)
{
    const QDateTime done = localAt(2024, 3, 10, 15);
    const QList<Node> tombstones {withGoal(doneTask(s("t1"), done), "goal-b"),
        withGoal(doneTask(s("t2"), done), "goal-a"), withGoal(doneTask(s("live"), done), "goal-a"),
        withGoal(doneTask(s("t1"), done), "goal-a"), doneTask(s("nogoal"), done),
        withGoal(doneTask(s("t3"), done), "goal-b")};
    const GoalTombstoneIndex index = goalTombstoneIndex(tombstones, refsOf({openTask(s("live"))}));
    EXPECT_EQ(index.goalIds(), (QStringList {s("goal-b"), s("goal-a")}));
    const NodeRefs ofB = index.tombstonesOf(s("goal-b"));
    ASSERT_EQ(ofB.size(), 2);
    EXPECT_EQ(ofB[0]->id, s("t1"));
    EXPECT_EQ(ofB[1]->id, s("t3"));
    const NodeRefs ofA = index.tombstonesOf(s("goal-a"));
    ASSERT_EQ(ofA.size(), 1);
    EXPECT_EQ(ofA[0]->id, s("t2"));
    EXPECT_TRUE(index.tombstonesOf(s("goal-c")).isEmpty());
    EXPECT_TRUE(goalTombstoneIndex({}, {}).goalIds().isEmpty());
}

TEST(GoalTombstoneIndex, OutlivesTheListItWasBuiltFrom)
{
    GoalTombstoneIndex index;
    {
        QList<Node> tombstones {withGoal(doneTask(s("t1"), localAt(2024, 3, 10, 15)), "goal")};
        index = goalTombstoneIndex(tombstones, {});
        tombstones.first().title = s("changed after indexing");
    }
    ASSERT_EQ(index.tombstonesOf(s("goal")).size(), 1);
    EXPECT_EQ(index.tombstonesOf(s("goal")).first()->id, s("t1"));
    EXPECT_EQ(index.tombstonesOf(s("goal")).first()->title, s("t1"));
}
