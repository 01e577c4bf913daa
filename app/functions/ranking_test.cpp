/*
 * Checks how a container's score, leader, next step and lane come out of the nodes below it, and
 * how a board filters and orders its roots. The Container fixture gathers nodes in a list and
 * builds a fresh tree in info(), so a test sets up its nodes first and then asks for the summary.
 * The Board fixture builds one tree in its constructor, and its tests change only the filters
 * before ranked(). Expected scores add up from 12 points a star, 4 a deferral, 15 for started
 * work, 95 for a due date 14 days past, 100 for a deadline today and 105 for yesterday's.
 */
#include "functions/ranking.h"

#include "functions/node_tree.h"
#include "testing/node_fixture.h"
#include "testing/test_clock.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using kirt::testing::childTask;
using kirt::testing::dayAt;
using kirt::testing::localAt;
using kirt::testing::openTask;
using kirt::testing::setKind;

namespace kirt {
namespace {

// Dates in the tests are set relative to this moment, which also goes to the scoring as now, so
// the points do not depend on the day the tests run.
const QDateTime kNow = localAt(2026, 5, 13, 10, 0);

// A container and the nodes below it, scored the way the application state scores a node.
class Container : public ::testing::Test {
protected:
    Node container = openTask(u"c"_s, kNow);
    QList<Node> below;

    // The reference points into the list and holds only until the next add(), because appending
    // may move the nodes. Finish setting up one node before adding another.
    Node &add(const QString &id, const QString &parentId = u"c"_s)
    {
        below.append(childTask(id, parentId, kNow));
        return below.last();
    }

    // The summary points into the tree, which lives until the next call.
    ContainerScoreInfo info()
    {
        // The tree gets copies, so a later change to container or below shows only after another
        // info(). The container goes in front because it is fetched again as the tree's first
        // node.
        QList<Node> all = below;
        all.prepend(container);
        tree = std::make_unique<NodeTree>(all);
        return computeContainerScoreInfo(
            tree->childrenOf(container.id), tree->nodes().first(), tree->openDescendantsOf(container.id), kNow);
    }

    std::unique_ptr<NodeTree> tree;
};

// The done child is neither a candidate for the lead nor an open child, which leaves the container
// with its own 2 * 12 = 24 points.
TEST_F(Container, WithoutOpenDescendantsLeadsItself)
{
    container.stars = 2;
    container.estimateMin = 0;
    container.nextStepEstimate = 35;
    add(u"done"_s).status = u"done"_s;
    const ContainerScoreInfo i = info();
    EXPECT_EQ(i.leader->id, u"c");
    EXPECT_FALSE(i.fromDescendant);
    EXPECT_DOUBLE_EQ(i.score, 24);
    EXPECT_EQ(i.breakdown, computeAttentionBreakdown(container, kNow));
    EXPECT_TRUE(i.openChildren.isEmpty());
    EXPECT_EQ(i.nextStepEstimate, 35) << "an estimate of 0 does not count";
    EXPECT_EQ(i.lane, u"s");

    // A real estimate on the container goes before its nextStepEstimate, so 12 replaces the 35.
    container.estimateMin = 12;
    EXPECT_EQ(info().nextStepEstimate, 12);
}

// A done container cannot hold the lead against an open subtask, whose 5 deferrals give 5 * 4 =
// 20.
TEST_F(Container, DoneContainerIsLedByItsOpenSubtask)
{
    container.status = u"done"_s;
    add(u"sub"_s).deferCount = 5;
    const ContainerScoreInfo i = info();
    EXPECT_EQ(i.leader->id, u"sub");
    EXPECT_TRUE(i.fromDescendant);
    EXPECT_DOUBLE_EQ(i.score, 20);
    EXPECT_DOUBLE_EQ(i.breakdown.deferPoints, 20);
    EXPECT_FALSE(i.isCritical);
}

// The container alone would reach 95 + 20 + 15 = 130, yet the subtask leads with 105 because its
// deadline has passed. The ranking key then adds 1000 for a critical leader: 105 + 1000 = 1105.
TEST_F(Container, CriticalSubtaskLeadsOverAHigherContainerScore)
{
    container.dueDate = dayAt(kNow, -14); // 95
    container.deferCount = 5;             // 20
    container.startedAt = kNow;           // 15
    add(u"sub"_s).deadline = dayAt(kNow, -1);
    const ContainerScoreInfo i = info();
    EXPECT_EQ(i.leader->id, u"sub");
    EXPECT_TRUE(i.isCritical);
    EXPECT_DOUBLE_EQ(i.score, 105);
    EXPECT_DOUBLE_EQ(rankingKey(i), 1105);
    EXPECT_TRUE(i.breakdown.deadlineDominates);
}

// The busy subtask comes second and scores 130 against 105. Being critical is weighed before the
// score, so the order of the candidates does not help it.
TEST_F(Container, LaterHigherScoreNeverDisplacesACriticalLeader)
{
    add(u"critical"_s).deadline = dayAt(kNow, -1);
    Node &busy = add(u"busy"_s);
    busy.dueDate = dayAt(kNow, -14);
    busy.deferCount = 5;
    busy.startedAt = kNow;
    const ContainerScoreInfo i = info();
    EXPECT_EQ(i.leader->id, u"critical");
    EXPECT_DOUBLE_EQ(i.score, 105);
}

// The hold takes away the critical state that yesterday's deadline would give, so the container's
// single star, 12 points, is enough to lead.
TEST_F(Container, HeldSubtaskIsNeverCritical)
{
    container.stars = 1;
    Node &sub = add(u"sub"_s);
    sub.deadline = dayAt(kNow, -1);
    sub.hold = true;
    const ContainerScoreInfo i = info();
    EXPECT_EQ(i.leader->id, u"c");
    EXPECT_FALSE(i.isCritical);
    EXPECT_DOUBLE_EQ(i.score, 12);
}

// The subtask takes over the container's deadline of today and with it the same 100 points. On
// that tie the later candidate wins, and the container is the first one.
TEST_F(Container, SubtaskWithoutDeadlineSharesTheContainersCriticalDeadline)
{
    container.deadline = dayAt(kNow, 0);
    add(u"sub"_s);
    ContainerScoreInfo i = info();
    EXPECT_TRUE(i.isCritical);
    EXPECT_EQ(i.leader->id, u"sub") << "an equal score displaces the container itself";
    EXPECT_DOUBLE_EQ(i.score, 100);

    // A held subtask drops out of the critical contest, and the lead falls back to the container,
    // which is still critical by its own deadline.
    below.first().hold = true;
    i = info();
    EXPECT_EQ(i.leader->id, u"c");
    EXPECT_TRUE(i.isCritical);
}

// A hold shrinks the score instead of clearing it: 5.25 is a twentieth of the 105 that yesterday's
// deadline gives. The tolerance absorbs floating-point rounding.
TEST_F(Container, HeldContainerWithDueDeadlineIsNotCritical)
{
    container.deadline = dayAt(kNow, -1);
    container.hold = true;
    const ContainerScoreInfo i = info();
    EXPECT_FALSE(i.isCritical);
    EXPECT_NEAR(i.score, 5.25, 1e-9);
}

// Both have 2 * 12 = 24 points and neither is critical or overripe, so the later one replaces the
// earlier.
TEST_F(Container, LaterOfEqualSubtasksLeads)
{
    add(u"first"_s).stars = 2;
    add(u"second"_s).stars = 2;
    EXPECT_EQ(info().leader->id, u"second");
}

// Being overripe outweighs the rule that the later of two equals wins: 3 * 4 = 12 points meet 1 *
// 12, and the earlier node stays in front.
TEST_F(Container, OverripeSubtaskKeepsTheLeadOnATie)
{
    add(u"overripe"_s).deferCount = 3; // 12 points, and overripe
    add(u"starred"_s).stars = 1;       // 12 points
    EXPECT_EQ(info().leader->id, u"overripe");
}

// On equal points a deadline of the node's own beats an inherited one, even though the inheriting
// subtask comes later.
TEST_F(Container, CriticalSubtaskKeepsTheLeadOnACriticalTie)
{
    container.deadline = dayAt(kNow, 0);
    Node &own = add(u"own"_s); // critical by its own deadline, 100
    own.deadline = dayAt(kNow, 0);
    add(u"inherits"_s); // critical through the container, also 100, but not isCriticalDeadline itself
    EXPECT_EQ(info().leader->id, u"own");
}

// The done container and both notes are inactive and stand at -1000. The rule that a later equal
// wins does not apply here, or a note would lead.
TEST_F(Container, InactiveTiesDoNotDisplaceTheContainer)
{
    container.status = u"done"_s;
    Node &a = add(u"a"_s);
    setKind(a, u"note"_s);
    Node &b = add(u"b"_s);
    setKind(b, u"note"_s);
    const ContainerScoreInfo i = info();
    EXPECT_EQ(i.leader->id, u"c");
    EXPECT_DOUBLE_EQ(i.score, -1000);
    EXPECT_TRUE(i.breakdown.inactive);
}

// The done container still passes its stars down two levels: the grandchild has 2 * 12 inherited
// points plus 4 for its own deferral, 28 in all, against 24 for the child between them.
TEST_F(Container, DescendantsInheritTheContainersOwnValuesAtEveryDepth)
{
    container.stars = 2;
    container.status = u"done"_s;
    add(u"child"_s);
    add(u"grandchild"_s, u"child"_s).deferCount = 1;
    const ContainerScoreInfo i = info();
    EXPECT_EQ(i.leader->id, u"grandchild");
    EXPECT_DOUBLE_EQ(i.score, 28);
    EXPECT_EQ(i.breakdown.effectiveStars, 2);
}

// The container leads with 12 points but has no estimate, so the search moves on to its children.
// The held subtask cannot lead, yet its 30 minutes still count, ahead of the note's 90.
TEST_F(Container, NextStepComesFromTheCandidateWhenLeaderAndContainerHaveNone)
{
    container.stars = 1;
    Node &note = add(u"note"_s);
    setKind(note, u"note"_s);
    note.estimateMin = 90;
    Node &sub = add(u"sub"_s);
    sub.estimateMin = 30;
    sub.hold = true;
    const ContainerScoreInfo i = info();
    ASSERT_EQ(i.leader->id, u"c");
    EXPECT_EQ(i.nextStepEstimate, 30) << "the first open task child comes before the first child";
    EXPECT_EQ(i.lane, u"s");
    ASSERT_EQ(i.openChildren.size(), 2);
    EXPECT_EQ(i.openChildren[0]->id, u"note");
}

// The leader's 10 minutes go before the container's 50 as the next step, while the total adds
// both: 50 + 10 = 60.
TEST_F(Container, NextStepFromTheLeadingDescendant)
{
    container.estimateMin = 50;
    Node &sub = add(u"sub"_s);
    sub.stars = 1;
    sub.estimateMin = 10;
    const ContainerScoreInfo i = info();
    ASSERT_TRUE(i.fromDescendant);
    EXPECT_EQ(i.nextStepEstimate, 10);
    EXPECT_EQ(i.lane, u"xs");
    EXPECT_EQ(i.totalEstimate, 60);
}

// Neither the container nor its only direct child has an estimate, so the choice falls to the
// tasks further down. The goal has the most points, 12, but is no task; of the other two, high has
// 4 and low has 0, which gives 25 minutes.
TEST_F(Container, NextStepFromTheHighestScoredTaskDeeperDown)
{
    container.deferCount = 5; // 20: the container leads
    add(u"child"_s);
    Node &low = add(u"low"_s, u"child"_s);
    low.estimateMin = 40;
    Node &high = add(u"high"_s, u"child"_s);
    high.estimateMin = 25;
    high.deferCount = 1;
    Node &goal = add(u"goal"_s, u"child"_s);
    setKind(goal, u"goal"_s);
    goal.estimateMin = 70;
    goal.deferCount = 3;
    const ContainerScoreInfo i = info();
    ASSERT_EQ(i.leader->id, u"c");
    EXPECT_EQ(i.nextStepEstimate, 25);
}

TEST_F(Container, LaneFromTheRowsNextStepWhenNothingElseHasAnEstimate)
{
    container.nextStepEstimate = 95;
    const ContainerScoreInfo i = info();
    EXPECT_EQ(i.nextStepEstimate, 95);
    EXPECT_EQ(i.lane, u"l");

    // An override decides the lane even against an estimate that would give another one.
    container.laneOverride = u"xs"_s;
    EXPECT_EQ(info().lane, u"xs");
}

// Adds 10 for the container, 20 for a and 5 for b, which is a goal but has the task facet as well.
// The note's 60 and the done task's 100 stay out, so the sum is 35.
TEST_F(Container, TotalEstimateCountsOpenTasksOnly)
{
    container.estimateMin = 10;
    add(u"a"_s).estimateMin = 20;
    Node &b = add(u"b"_s, u"a"_s);
    b.kind = u"goal"_s;
    b.facets = {u"goal"_s, u"task"_s};
    b.estimateMin = 5;
    Node &note = add(u"note"_s);
    setKind(note, u"note"_s);
    note.estimateMin = 60;
    Node &done = add(u"done"_s);
    done.status = u"done"_s;
    done.estimateMin = 100;
    EXPECT_EQ(info().totalEstimate, 35);
}

// Leaves out the now argument, so the moment must come from the clock. Moving that clock one day
// on reaches the deadline and turns the same container critical.
TEST(Ranking, ReadsTheInstalledClockWithoutNow)
{
    kirt::testing::TestClock clock(kNow);
    Node container = openTask(u"c"_s, kNow);
    container.deadline = dayAt(kNow, 1);
    EXPECT_FALSE(computeContainerScoreInfo({}, container, {}).isCritical);
    clock.setNow(kNow.addDays(1));
    EXPECT_TRUE(computeContainerScoreInfo({}, container, {}).isCritical);
}

// The two scores come in the opposite order to the two nodes: first the current leader's, then the
// candidate's. That is why 10 against 9 is false for equal nodes, and 50 against 10 still lets a
// critical candidate win.
TEST(Ranking, TieBreakPrefersCriticalThenOverripe)
{
    Node plain = openTask(u"plain"_s, kNow);
    Node critical = openTask(u"critical"_s, kNow);
    critical.deadline = dayAt(kNow, -1);
    Node overripe = openTask(u"overripe"_s, kNow);
    overripe.deferCount = 3;

    EXPECT_TRUE(isCandidateMoreUrgent(critical, plain, 50, 10, kNow));
    EXPECT_FALSE(isCandidateMoreUrgent(plain, critical, 10, 50, kNow));
    EXPECT_TRUE(isCandidateMoreUrgent(critical, critical, 10, 10, kNow));
    EXPECT_FALSE(isCandidateMoreUrgent(critical, critical, 10, 9, kNow));
    EXPECT_TRUE(isCandidateMoreUrgent(overripe, plain, 50, 10, kNow));
    EXPECT_FALSE(isCandidateMoreUrgent(plain, overripe, 10, 50, kNow));
    EXPECT_TRUE(isCandidateMoreUrgent(plain, plain, 10, 10, kNow));
    EXPECT_FALSE(isCandidateMoreUrgent(plain, plain, 10, 9.5, kNow));
}

TEST(Ranking, CriticalBonusLiftsAboveAnyOrdinaryScore)
{
    ContainerScoreInfo critical;
    critical.score = 40;
    critical.isCritical = true;
    ContainerScoreInfo high;
    high.score = 900;
    EXPECT_DOUBLE_EQ(rankingKey(critical), 1040);
    EXPECT_GT(rankingKey(critical), rankingKey(high));
}

// One matching entry is enough in either filter, and an empty filter lets the node through. A
// project matches by id or by its exact name, so "plans" does not find "Plans".
TEST(Ranking, ProjectAndTagFilters)
{
    Node node = openTask(u"n"_s, kNow);
    EXPECT_TRUE(nodeMatchesProjectFilters(node, {}));
    EXPECT_TRUE(nodeMatchesProjectFilters(node, {u""_s})) << "the empty text stands for no project";
    EXPECT_FALSE(nodeMatchesProjectFilters(node, {u"p1"_s}));
    node.projectId = u"p1"_s;
    node.project = u"Plans"_s;
    EXPECT_TRUE(nodeMatchesProjectFilters(node, {u"p1"_s}));
    EXPECT_TRUE(nodeMatchesProjectFilters(node, {u"Plans"_s}));
    EXPECT_FALSE(nodeMatchesProjectFilters(node, {u""_s}));
    EXPECT_FALSE(nodeMatchesProjectFilters(node, {u"plans"_s}));

    EXPECT_TRUE(tagIdsMatchFilters({}, {}));
    EXPECT_TRUE(tagIdsMatchFilters({u"a"_s}, {}));
    EXPECT_FALSE(tagIdsMatchFilters({}, {u"a"_s}));
    EXPECT_TRUE(tagIdsMatchFilters({u"a"_s, u"b"_s}, {u"b"_s, u"c"_s}));
    EXPECT_FALSE(tagIdsMatchFilters({u"a"_s}, {u"b"_s}));
}

// A small board: the ranking under each of the board's filters.
class Board : public ::testing::Test {
protected:
    Board()
    {
        Node planning = openTask(u"planning"_s, kNow);
        planning.title = u"Weekly planning"_s;
        planning.projectId = u"p1"_s;
        planning.project = u"Plans"_s;
        planning.tagIds = {u"t1"_s};
        planning.stars = 1; // 12

        Node goal = openTask(u"goal"_s, kNow);
        goal.kind = u"goal"_s;
        goal.facets = {u"task"_s, u"goal"_s};
        goal.stars = 3;
        goal.dueDate = dayAt(kNow, -14);
        goal.deferCount = 5;
        goal.startedAt = kNow; // 95 + 36 + 20 + 15 = 166

        // The report's own 4 points would put it behind the planning task's 12. Its started draft
        // leads it with 15, which lifts it to third place.
        Node report = openTask(u"report"_s, kNow);
        report.title = u"Report"_s;
        report.body = u"Quarterly numbers"_s;
        report.projectId = u"p2"_s;
        report.project = u"Alpha"_s;
        report.deferCount = 1; // 4
        Node draft = childTask(u"draft"_s, u"report"_s, kNow);
        draft.tagIds = {u"t2"_s};
        draft.startedAt = kNow;

        Node urgent = openTask(u"urgent"_s, kNow);
        urgent.title = u"Renew passport"_s;
        urgent.deadline = dayAt(kNow, -1); // 105 + 1000

        Node done = openTask(u"done"_s, kNow);
        done.status = u"done"_s;
        Node note = openTask(u"note"_s, kNow);
        setKind(note, u"note"_s);
        Node link = openTask(u"link"_s, kNow);
        setKind(link, u"link"_s);

        tree = std::make_unique<NodeTree>(QList<Node> {planning, goal, report, draft, urgent, done, note, link});
        // These look through the whole tree, so a root also passes for work or tags found below
        // it. They read the tree when called, which must therefore exist by then.
        filters.inProgress = [this](const Node &n) { return tree->isInProgressInTree(n); };
        filters.tagIdsOf = [this](const Node &n) { return tree->tagIdsInTree(n); };
    }

    // Scores a root as a container with its descendants, then lists the ids in ranked order, which
    // makes a wrong order easy to read in a failure.
    QStringList ranked() const
    {
        const auto score = [this](const Node &root) {
            return rankingKey(
                computeContainerScoreInfo(tree->childrenOf(root.id), root, tree->openDescendantsOf(root.id), kNow));
        };
        QStringList ids;
        for (const Node *node : rankRootNodes(tree->roots(), filters, score))
            ids.append(node->id);
        return ids;
    }

    std::unique_ptr<NodeTree> tree;
    BoardFilters filters;
};

TEST_F(Board, OpenTasksAndGoalsByScoreWithCriticalFirst)
{
    EXPECT_EQ(ranked(), QStringList({u"urgent"_s, u"goal"_s, u"report"_s, u"planning"_s}));
}

// The goal also has the task facet and so shows up under both kinds. Asking for notes gives
// nothing, since the filter can only narrow what is ranked at all.
TEST_F(Board, KindFilterReadsKindAndFacets)
{
    filters.kind = u"goal"_s;
    EXPECT_EQ(ranked(), QStringList({u"goal"_s}));
    filters.kind = u"task"_s;
    EXPECT_EQ(ranked(), QStringList({u"urgent"_s, u"goal"_s, u"report"_s, u"planning"_s}));
    filters.kind = u"note"_s;
    EXPECT_TRUE(ranked().isEmpty()) << "notes are never ranked";
}

TEST_F(Board, ProjectFilterMatchesIdOrName)
{
    filters.projects = {u"p1"_s, u"Alpha"_s};
    EXPECT_EQ(ranked(), QStringList({u"report"_s, u"planning"_s}));
    filters.projects = {u""_s};
    EXPECT_EQ(ranked(), QStringList({u"urgent"_s, u"goal"_s}));
}

TEST_F(Board, TagFilterSeesTagsBelowTheRoot)
{
    filters.tags = {u"t2"_s};
    EXPECT_EQ(ranked(), QStringList({u"report"_s}));
    filters.tags = {u"t1"_s, u"t2"_s};
    EXPECT_EQ(ranked(), QStringList({u"report"_s, u"planning"_s}));
}

// The goal is started itself, while the report passes only through its draft.
TEST_F(Board, InProgressOnlySeesWorkBelowTheRoot)
{
    filters.inProgressOnly = true;
    EXPECT_EQ(ranked(), QStringList({u"goal"_s, u"report"_s}));
}

TEST_F(Board, SearchFoldsCaseButIsNotTrimmed)
{
    filters.search = u"Plan"_s;
    EXPECT_EQ(ranked(), QStringList({u"planning"_s}));
    // The blank at the end is part of the search text, and "Weekly planning" has no blank after
    // "plan".
    filters.search = u"Plan "_s;
    EXPECT_TRUE(ranked().isEmpty());
    filters.search = u"QUARTERLY"_s;
    EXPECT_EQ(ranked(), QStringList({u"report"_s})) << "the body is searched too";
}

// "Renew passport" also contains "re" but has no project, and the planning task has a project but
// not the text, so only the report meets the three conditions.
TEST_F(Board, FiltersCombine)
{
    filters.kind = u"task"_s;
    filters.projects = {u"p1"_s, u"p2"_s};
    filters.search = u"re"_s;
    EXPECT_EQ(ranked(), QStringList({u"report"_s}));
}

TEST(Ranking, EqualScoresKeepTheirGivenOrder)
{
    QList<Node> nodes;
    for (const QString &id : {u"a"_s, u"b"_s, u"c"_s, u"d"_s})
        nodes.append(openTask(id, kNow));
    // The pointers are taken once the list is complete, because appending more nodes could move
    // the ones already pointed to.
    NodeRefs roots;
    for (const Node &node : nodes)
        roots.append(&node);
    const NodeRefs ranked = rankRootNodes(roots, {}, [](const Node &n) { return n.id == u"c" ? 1.0 : 0.0; });
    QStringList ids;
    for (const Node *node : ranked)
        ids.append(node->id);
    EXPECT_EQ(ids, QStringList({u"c"_s, u"a"_s, u"b"_s, u"d"_s}));
}

// Without the callbacks the root's own tags and start time decide. The tag matches from the
// beginning, so the first result is false only because the node has not been started.
TEST(Ranking, FiltersWithoutCallbacksReadTheRootItself)
{
    Node node = openTask(u"n"_s, kNow);
    node.tagIds = {u"t"_s};
    BoardFilters filters;
    filters.tags = {u"t"_s};
    filters.inProgressOnly = true;
    EXPECT_FALSE(rootPassesFilters(node, filters));
    node.startedAt = kNow;
    EXPECT_TRUE(rootPassesFilters(node, filters));
}

} // namespace
} // namespace kirt
