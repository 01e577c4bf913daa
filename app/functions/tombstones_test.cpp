/*
 * Pins down how finished tasks stay countable after their deletion. A tombstone is a node built
 * either from a stored row (tombstoneFromRow) or from the nodes that a removal took away
 * (tombstonesOfRemoved). It is then appended to a live list by withTombstones or grouped by goal
 * through goalTombstoneIndex. countedGoalIdOf is tested apart, on a map of node addresses. Results
 * of type NodeRefs point at nodes held elsewhere, so the lists behind them must stay alive while
 * they are checked.
 */
#include "functions/tombstones.h"

#include "testing/case_name.h"
#include "testing/json_rows.h"
#include "testing/node_fixture.h"

#include <gtest/gtest.h>

using namespace kirt;
using namespace kirt::testing;
using namespace Qt::StringLiterals;

// Compares the whole node, so a field that the row does not supply has to keep its default value,
// and a newly filled field fails here until it is listed.
TEST(TombstoneFromRow, BuildsADoneTaskWithOnlyTheRowsFacts)
{
    const auto tombstone = tombstoneFromRow(jsonRow(R"({
        "node_id": "node-7", "completed_at": "2024-03-10T14:00:00Z", "created_at": "2024-03-01T08:00:00Z",
        "estimate_min": 30, "is_root": false, "project_id": "proj-1", "deadline": "2024-03-12T00:00:00Z",
        "goal_id": "goal-1"})"));
    ASSERT_TRUE(tombstone);

    Node expected;
    expected.id = u"node-7"_s;
    expected.title = QString();
    expected.kind = u"task"_s;
    expected.facets = {u"task"_s};
    expected.status = u"done"_s;
    expected.deadline = utcAt(2024, 3, 12);
    expected.estimateMin = 30;
    // "is_root": false says that there was a parent but not which one, so the marker stands in for
    // its id.
    expected.parentId = deletedParentMarker();
    expected.goalId = u"goal-1"_s;
    expected.projectId = u"proj-1"_s;
    expected.createdAt = utcAt(2024, 3, 1, 8);
    // The row carries no update time, so the completion time fills updatedAt and touchedAt as
    // well.
    expected.updatedAt = utcAt(2024, 3, 10, 14);
    expected.touchedAt = utcAt(2024, 3, 10, 14);
    expected.completedAt = utcAt(2024, 3, 10, 14);
    EXPECT_EQ(*tombstone, expected);
    // The marker starts with a NUL. Built from a plain C string it would end right there and come
    // out empty, hence the check of its length beside that of its first character.
    EXPECT_EQ(deletedParentMarker().size(), 8);
    EXPECT_EQ(deletedParentMarker().at(0), QChar(u'\0'));
}

TEST(TombstoneFromRow, KeepsTimesInTheZoneTheyWereWrittenIn)
{
    const auto tombstone
        = tombstoneFromRow(jsonRow(R"({"node_id": "a", "completed_at": "2024-03-10T00:30:00+01:00"})"));
    ASSERT_TRUE(tombstone);
    // Equality of QDateTime compares instants and ignores the zone, so the time spec needs its own
    // check. 00:30 at +01:00 is 23:30 UTC on the day before, which moves the date from 10 to 9
    // March.
    EXPECT_EQ(tombstone->completedAt->timeSpec(), Qt::UTC);
    EXPECT_EQ(*tombstone->completedAt, utcAt(2024, 3, 9, 23, 30));
    // Without a creation time the completion time stands in.
    EXPECT_EQ(tombstone->createdAt, *tombstone->completedAt);
}

// The defaults describe a tombstone without estimate, parent or goal, so a case names only what
// differs from that.
struct RowCase {
    const char *name;
    const char *json;
    bool gives;
    std::optional<qint64> estimate = std::nullopt;
    // True expects an empty parentId; false expects some parent id to be set.
    bool root = true;
    std::optional<QString> goalId = std::nullopt;
};

class TombstoneRows : public ::testing::TestWithParam<RowCase> { };

TEST_P(TombstoneRows, ReadEachColumnLeniently)
{
    const RowCase c = GetParam();
    const auto tombstone = tombstoneFromRow(jsonRow(c.json));
    ASSERT_EQ(tombstone.has_value(), c.gives) << c.name;
    // A refused row has no node to look into, and its refusal was already confirmed by the
    // assertion above.
    if (!tombstone)
        return;
    EXPECT_EQ(tombstone->estimateMin, c.estimate) << c.name;
    EXPECT_EQ(!tombstone->parentId.has_value(), c.root) << c.name;
    EXPECT_EQ(tombstone->goalId, c.goalId) << c.name;
}

// Only a missing or null id and a missing or unreadable completion refuse the row; a bad optional
// column just loses its value. An estimate of 45.9 becomes 45, while the text "45" and the huge
// 1e300 give none. Only a JSON false makes a subtask, so the text "false" still gives a root. An
// empty goal id counts as no goal.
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

// Numeric ids are taken as text, 42 becoming "42" and 3 becoming "3". An unreadable deadline is
// dropped without refusing the row.
TEST(TombstoneFromRow, FallsBackToTheCompletionForAMalformedCreation)
{
    const auto tombstone = tombstoneFromRow(jsonRow(R"({"node_id": 42, "completed_at": "2024-03-10T09:00:00Z",
        "created_at": "soon", "deadline": "never", "project_id": 3})"));
    ASSERT_TRUE(tombstone);
    EXPECT_EQ(tombstone->id, u"42"_s);
    EXPECT_EQ(tombstone->createdAt, utcAt(2024, 3, 10, 9));
    EXPECT_FALSE(tombstone->deadline);
    EXPECT_EQ(tombstone->projectId, u"3"_s);
}

namespace {

// Takes the node by value, as withGoal does, so the caller's node stays as it was and the two
// calls can be nested.
Node withParent(Node node, const char *parent)
{
    node.parentId = QString::fromUtf8(parent);
    return node;
}

Node withGoal(Node node, const char *goal)
{
    node.goalId = QString::fromUtf8(goal);
    return node;
}

} // namespace

// Each node but "removed" breaks one condition, so a rule that got lost would show up as a second
// tombstone.
TEST(TombstonesOfRemoved, OnlyDoneTasksWithACompletionLeaveATombstone)
{
    const QDateTime done = localAt(2024, 3, 10, 15);
    Node kept = doneTask(u"kept"_s, done);
    Node removed = doneTask(u"removed"_s, done, 25);
    removed.deadline = localAt(2024, 3, 11);
    removed.projectId = u"proj-1"_s;
    Node open = estimatedTask(u"open"_s);
    Node note = doneTask(u"note"_s, done);
    note.kind = u"note"_s;
    // The statistics would count it by its facet, but the tombstone rule goes by kind alone.
    Node goalWithTaskFacet = doneTask(u"goal"_s, done);
    goalWithTaskFacet.kind = u"goal"_s;
    Node noCompletion = doneTask(u"nocompletion"_s, done);
    noCompletion.completedAt.reset();
    Node dropped = doneTask(u"dropped"_s, done);
    dropped.status = u"dropped"_s;

    // Six of the seven nodes are gone afterwards. Of those, "open" and "dropped" fail on their
    // status, "note" and "goal" on their kind, and "nocompletion" on the missing time, which
    // leaves "removed".
    const QList<Node> before {kept, removed, open, note, goalWithTaskFacet, noCompletion, dropped};
    const QList<Node> tombstones = tombstonesOfRemoved(before, {kept});
    ASSERT_EQ(tombstones.size(), 1);
    const Node &t = tombstones.first();
    EXPECT_EQ(t.id, u"removed"_s);
    // doneTask titles a node after its id, so an empty title here shows that the title was not
    // carried over.
    EXPECT_EQ(t.title, QString());
    EXPECT_EQ(t.estimateMin, 25);
    EXPECT_EQ(t.deadline, localAt(2024, 3, 11));
    EXPECT_EQ(t.projectId, u"proj-1"_s);
    EXPECT_EQ(t.createdAt, removed.createdAt);
    EXPECT_EQ(t.completedAt, done);
    EXPECT_EQ(t.updatedAt, done);
    EXPECT_EQ(t.touchedAt, done);
    // A task that had no parent gets no marker, which would turn it into a subtask.
    EXPECT_FALSE(t.parentId);
    EXPECT_FALSE(t.goalId);
}

TEST(TombstonesOfRemoved, ASubtaskTakesTheGoalOfItsDeletedParentAndTheMarker)
{
    const QDateTime done = localAt(2024, 3, 10, 15);
    // Despite the variable's name this is the parent task, linked to "goal-1". Being open, it
    // leaves no tombstone itself, but its goal link is still found among the nodes before the
    // removal.
    const Node goal = withGoal(estimatedTask(u"parent"_s), "goal-1");
    const Node child = withParent(doneTask(u"child"_s, done), "parent");
    const Node other = withParent(doneTask(u"other"_s, done), "missing");
    const QList<Node> tombstones = tombstonesOfRemoved({goal, child, other}, {});
    ASSERT_EQ(tombstones.size(), 2);
    EXPECT_EQ(tombstones[0].id, u"child"_s);
    EXPECT_EQ(tombstones[0].goalId, u"goal-1"_s);
    EXPECT_EQ(tombstones[0].parentId, deletedParentMarker());
    // The parent "missing" is in neither list, so no goal can be found, yet the task still counts
    // as a subtask and gets the marker.
    EXPECT_EQ(tombstones[1].id, u"other"_s);
    EXPECT_FALSE(tombstones[1].goalId);
    EXPECT_EQ(tombstones[1].parentId, deletedParentMarker());
}

TEST(CountedGoalId, TheNearestLinkUpTheParentsWinsAndACycleGivesNone)
{
    const Node top = withGoal(estimatedTask(u"top"_s), "goal-top");
    const Node middle = withGoal(withParent(estimatedTask(u"middle"_s), "top"), "goal-middle");
    const Node leaf = withParent(estimatedTask(u"leaf"_s), "middle");
    const Node own = withGoal(withParent(estimatedTask(u"own"_s), "middle"), "goal-own");
    // These two name each other as parent, so a walk up the parents that kept no guard would not
    // end.
    const Node a = withParent(estimatedTask(u"a"_s), "b");
    const Node b = withParent(estimatedTask(u"b"_s), "a");
    Node emptyLink = withParent(estimatedTask(u"empty"_s), "top");
    // An optional that holds an empty string is set but still counts as no link, so the search
    // goes on to "top".
    emptyLink.goalId = QString();
    // Maps ids to the addresses of the locals above. "empty" is left out on purpose: the node that
    // a search starts from need not be in the map, only its ancestors.
    const QHash<QString, const Node *> byId {
        {top.id, &top}, {middle.id, &middle}, {leaf.id, &leaf}, {own.id, &own}, {a.id, &a}, {b.id, &b}};

    // "leaf" has no link of its own; "middle" is reached before "top", so "goal-top" is not
    // considered.
    EXPECT_EQ(countedGoalIdOf(leaf, byId), u"goal-middle"_s);
    EXPECT_EQ(countedGoalIdOf(own, byId), u"goal-own"_s);
    EXPECT_EQ(countedGoalIdOf(emptyLink, byId), u"goal-top"_s);
    EXPECT_EQ(countedGoalIdOf(a, byId), std::nullopt);
    // A parent id that the map does not know ends the search without a goal, just as the cycle
    // does.
    EXPECT_EQ(countedGoalIdOf(withParent(estimatedTask(u"x"_s), "gone"), byId), std::nullopt);
}

TEST(WithTombstones, AppendsOnlyNewIdsAndKeepsTheBaseAsItIs)
{
    const QDateTime done = localAt(2024, 3, 10, 15);
    // The repeated "a" shows that the base is not cleared of its own duplicates.
    const QList<Node> base {estimatedTask(u"a"_s), estimatedTask(u"b"_s), estimatedTask(u"a"_s)};

    const QList<Node> same = withTombstones(base, {});
    // Equal data pointers prove that nothing was copied: with no tombstones to add, the result
    // shares the storage of the base.
    EXPECT_EQ(same.constData(), base.constData());

    // "b" is already in the base, so the live open node stays. Of the two tombstones "c" the first
    // wins, which is why the completion checked below is not the one a day later.
    const QList<Node> merged
        = withTombstones(base, {doneTask(u"b"_s, done), doneTask(u"c"_s, done), doneTask(u"c"_s, done.addDays(1))});
    EXPECT_EQ(idsOf(merged), (QStringList {u"a"_s, u"b"_s, u"a"_s, u"c"_s}));
    EXPECT_EQ(merged[1].status, u"open"_s);
    EXPECT_EQ(merged[3].completedAt, done);
    EXPECT_EQ(base.size(), 3);

    // The statistics merge by address, with the same rule.
    const QList<Node> tombstones {doneTask(u"b"_s, done), doneTask(u"c"_s, done)};
    const NodeRefs baseRefs = refsOf(base);
    EXPECT_EQ(withTombstones(baseRefs, {}).constData(), baseRefs.constData());
    const NodeRefs refs = withTombstones(baseRefs, refsOf(tombstones));
    ASSERT_EQ(refs.size(), 4);
    // Comparing addresses shows that the live "b" was kept rather than replaced by its equally
    // named tombstone.
    EXPECT_EQ(refs[1], &base[1]);
    EXPECT_EQ(refs[3], &tombstones[1]);
}

TEST(GoalTombstoneIndex, ListsEachDeletedTaskOnceUnderItsGoal)
{
    const QDateTime done = localAt(2024, 3, 10, 15);
    // "t1" comes twice and stays only under "goal-b", where it was listed first. "live" still
    // exists as a node and "nogoal" has no link, so neither is indexed. Goals are listed in order
    // of first appearance, which puts "goal-b" ahead of "goal-a".
    const QList<Node> tombstones {withGoal(doneTask(u"t1"_s, done), "goal-b"),
        withGoal(doneTask(u"t2"_s, done), "goal-a"), withGoal(doneTask(u"live"_s, done), "goal-a"),
        withGoal(doneTask(u"t1"_s, done), "goal-a"), doneTask(u"nogoal"_s, done),
        withGoal(doneTask(u"t3"_s, done), "goal-b")};
    const GoalTombstoneIndex index = goalTombstoneIndex(tombstones, refsOf({estimatedTask(u"live"_s)}));
    EXPECT_EQ(index.goalIds(), (QStringList {u"goal-b"_s, u"goal-a"_s}));
    const NodeRefs ofB = index.tombstonesOf(u"goal-b"_s);
    ASSERT_EQ(ofB.size(), 2);
    EXPECT_EQ(ofB[0]->id, u"t1"_s);
    EXPECT_EQ(ofB[1]->id, u"t3"_s);
    const NodeRefs ofA = index.tombstonesOf(u"goal-a"_s);
    ASSERT_EQ(ofA.size(), 1);
    EXPECT_EQ(ofA[0]->id, u"t2"_s);
    // An unknown goal gives an empty list, so callers need not ask first whether it is there.
    EXPECT_TRUE(index.tombstonesOf(u"goal-c"_s).isEmpty());
    EXPECT_TRUE(goalTombstoneIndex({}, {}).goalIds().isEmpty());
}

// The index has to hold nodes of its own: the list is changed and then destroyed at the end of the
// inner block, and the title read afterwards must still be "t1".
TEST(GoalTombstoneIndex, OutlivesTheListItWasBuiltFrom)
{
    GoalTombstoneIndex index;
    {
        QList<Node> tombstones {withGoal(doneTask(u"t1"_s, localAt(2024, 3, 10, 15)), "goal")};
        index = goalTombstoneIndex(tombstones, {});
        tombstones.first().title = u"changed after indexing"_s;
    }
    ASSERT_EQ(index.tombstonesOf(u"goal"_s).size(), 1);
    EXPECT_EQ(index.tombstonesOf(u"goal"_s).first()->id, u"t1"_s);
    EXPECT_EQ(index.tombstonesOf(u"goal"_s).first()->title, u"t1"_s);
}
