/*
 * Fills an AppState with small node lists and checks its answers about trees, ranking, goals,
 * estimates, completed tasks, projects and tags. A test builds nodes, hands them over with _nodes
 * and then queries by id, so a node must be in the list before it can be found. Several answers
 * are kept between reads, and these tests compare array addresses or move the shared test clock to
 * see when a kept answer is reused and when it is built again. Tests that edit through the state
 * end with _cancelNodeWrites, because an edit leaves a write waiting.
 */
#include "globals/app_state.h"

#include "functions/goal_progress.h"
#include "functions/ranking.h"
#include "globals/app_messenger.h"
#include "support/device_store.h"
#include "testing/node_fixture.h"
#include "testing/test_clock.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace kirt {
namespace {

using testing::idsOf;

// Overload for tags beside the imported testing::idsOf, so expectations on tag lists and on node
// lists read alike. The order of the input is kept, which the tests on ordering depend on.
QStringList idsOf(const QList<Tag> &tags)
{
    QStringList ids;
    for (const Tag &tag : tags)
        ids.append(tag.id);
    return ids;
}

// The state without a backend: every query here reads memory only.
class GraphQueriesTest : public ::testing::Test {
protected:
    // Runs after all members are built, so host and messenger exist here although they are
    // declared further down.
    GraphQueriesTest() { messenger.mount(&host); }

    QDateTime now() const { return clock.now(); }
    // Stamped with the clock's present time, so nodes made before and after an advance differ in
    // age. Without a parent the node is top-level and can take part in the ranking.
    Node task(const QString &id, const std::optional<QString> &parent = std::nullopt)
    {
        Node node = testing::openTask(id, now());
        node.parentId = parent;
        return node;
    }
    Node goal(const QString &id)
    {
        Node node = task(id);
        testing::setKind(node, u"goal"_s);
        return node;
    }
    Node note(const QString &id, const std::optional<QString> &parent = std::nullopt)
    {
        Node node = task(id, parent);
        testing::setKind(node, u"note"_s);
        return node;
    }
    // Six top-level tasks of differing stars ("root-0" to "root-5"), each with an estimated task
    // below ("below-0" ...) and, when `deep`, a task below that ("deep-0" ...), in that order.
    QList<Node> rootsWithWorkBelow(bool deep)
    {
        // The positions follow from the append order: without deep, root-i lies at 2i and below-i
        // at 2i+1; with deep, each group takes three places. Stars run 0, 1, 2, 0, 1, 2 and the
        // estimates 10 to 60 minutes. Tests rely on these positions and on the number at the end
        // of each id.
        QList<Node> nodes;
        for (int i = 0; i < 6; ++i) {
            Node root = task(u"root-%1"_s.arg(i));
            root.stars = i % 3;
            Node below = task(u"below-%1"_s.arg(i), root.id);
            below.estimateMin = 10 * (i + 1);
            nodes << root << below;
            if (deep)
                nodes << task(u"deep-%1"_s.arg(i), below.id);
        }
        return nodes;
    }

    // Declared first, so the fixed time is in place before the state is built and lasts until
    // after the state is destroyed. Midday hours leave room for a deadline later the same day.
    testing::TestClock clock {QDateTime(QDate(2026, 3, 18), QTime(10, 0))};
    AppMessenger messenger;
    QObject host;
    // Holds a bare pointer to messenger, which therefore has to be declared above it: members are
    // destroyed in reverse order, so the state goes first.
    AppState state {{.messenger = &messenger}};
    QSignalSpy snackBars {&messenger, &AppMessenger::snackBarRequested};
};

TEST_F(GraphQueriesTest, ChildrenComeInBoardOrderAndAGoalsChildrenAreTheNodesLinkedToIt)
{
    Node late = task(u"late"_s, u"p"_s);
    late.sortOrder = 2;
    Node early = task(u"early"_s, u"p"_s);
    early.sortOrder = 1;
    // Shares sort order 2 with late but was created a day earlier, so the creation time has to
    // break the tie.
    Node sameOrderOlder = task(u"older"_s, u"p"_s);
    sameOrderOlder.sortOrder = 2;
    sameOrderOlder.createdAt = now().addDays(-1);
    Node linkedB = task(u"linked-b"_s);
    linkedB.goalId = u"g"_s;
    linkedB.sortOrder = 5;
    // Has both a parent and a goal, so it must appear in two child lists: under p through parentId
    // and under g through goalId.
    Node linkedA = task(u"linked-a"_s, u"p"_s);
    linkedA.goalId = u"g"_s;
    linkedA.sortOrder = 4;
    state._nodes({task(u"p"_s), late, early, sameOrderOlder, goal(u"g"_s), task(u"below-goal"_s, u"g"_s), linkedB, linkedA});

    // Sort orders 1, 2, 2, 4: older comes before late by its age, although late stands first in
    // the node list.
    EXPECT_EQ(idsOf(state.getChildNodes(u"p"_s)), (QStringList {u"early"_s, u"older"_s, u"late"_s, u"linked-a"_s}));
    EXPECT_EQ(idsOf(state.getChildNodes(u"g"_s)), (QStringList {u"linked-a"_s, u"linked-b"_s}))
        << "a goal lists what is linked to it, not what hangs below it";
    EXPECT_TRUE(state.getChildNodes(u"unknown"_s).isEmpty());
    EXPECT_EQ(state.findNodeById(QString()), nullptr);
    EXPECT_EQ(idsOf(state.getDescendants(u"p"_s)), (QStringList {u"early"_s, u"older"_s, u"late"_s, u"linked-a"_s}));
}

// The index by id must keep the first entry it meets; letting a later duplicate overwrite it would
// return Second.
TEST_F(GraphQueriesTest, ARepeatedIdFindsTheFirstNode)
{
    Node first = task(u"twice"_s);
    first.title = u"First"_s;
    Node second = task(u"twice"_s);
    second.title = u"Second"_s;
    state._nodes({first, second});
    EXPECT_EQ(state.findNodeById(u"twice"_s)->title, u"First"_s);
}

TEST_F(GraphQueriesTest, ACriticalContainerRanksAboveAHigherScore)
{
    Node critical = task(u"critical"_s);
    // Due at 18:00 today, eight hours after the fixture's time, which makes the node critical
    // without giving it a high score.
    critical.deadline = testing::dayAt(now(), 0, 18);
    Node highScore = task(u"high"_s);
    highScore.dueDate = testing::dayAt(now(), -30);
    highScore.stars = 3;
    Node plain = task(u"plain"_s);
    Node done = task(u"done"_s);
    done.status = u"done"_s;
    state._nodes({plain, highScore, critical, done, note(u"note"_s), task(u"child"_s, u"plain"_s)});

    const ContainerScoreInfo criticalInfo = state.getContainerScoreInfo(*state.findNodeById(u"critical"_s));
    const ContainerScoreInfo highInfo = state.getContainerScoreInfo(*state.findNodeById(u"high"_s));
    // These three assertions secure the premise. If high did not outscore critical, the order
    // below would follow from the scores alone and prove nothing about the critical flag.
    ASSERT_TRUE(criticalInfo.isCritical);
    ASSERT_FALSE(highInfo.isCritical);
    ASSERT_GT(highInfo.score, criticalInfo.score);
    EXPECT_EQ(idsOf(state.rankedRootNodes()), (QStringList {u"critical"_s, u"high"_s, u"plain"_s}))
        << "only open top-level tasks and goals rank";

    state._nodes({note(u"only-a-note"_s)});
    EXPECT_TRUE(state.rankedRootNodes().isEmpty());
}

TEST_F(GraphQueriesTest, TheRankingIsKeptUntilTheNodesOrAFilterChange)
{
    Node a = task(u"a"_s);
    a.stars = 1;
    Node b = task(u"b"_s);
    b.projectId = u"p1"_s;
    state._nodes({a, b});
    const NodeRefs *first = &state.rankedRootNodes();
    // Compares the address of the array, since the returned reference could stay the same even
    // when the list behind it had been rebuilt.
    EXPECT_EQ(first->constData(), state.rankedRootNodes().constData()) << "a second read answers the memo";

    state.toggleProjectFilter(u"p1"_s);
    EXPECT_EQ(idsOf(state.rankedRootNodes()), QStringList {u"b"_s});
    // A second toggle with the same id takes it out again. An empty filter set lets every project
    // through, so a, which has no project, returns.
    state.toggleProjectFilter(u"p1"_s);
    EXPECT_TRUE(state.projectFilters().isEmpty());
    EXPECT_EQ(idsOf(state.rankedRootNodes()), (QStringList {u"a"_s, u"b"_s}));

    Node starred = b;
    starred.stars = 3;
    state._nodes({a, starred});
    // Three stars now beat the one of a. The order could not flip if the new node list left the
    // old ranking in place.
    EXPECT_EQ(idsOf(state.rankedRootNodes()), (QStringList {u"b"_s, u"a"_s}));
}

TEST_F(GraphQueriesTest, TagAndInProgressFiltersLookIntoTheWholeTree)
{
    // The tag sits two levels below root, so a filter that looked only at the root or its direct
    // children would miss it.
    Node tagged = task(u"tagged-leaf"_s, u"mid"_s);
    tagged.tagIds = {u"urgent"_s};
    Node started = task(u"started-leaf"_s, u"other"_s);
    started.startedAt = now();
    Node startedButDone = task(u"done-leaf"_s, u"third"_s);
    startedButDone.startedAt = now();
    startedButDone.status = u"done"_s;
    state._nodes({task(u"root"_s), task(u"mid"_s, u"root"_s), tagged, task(u"other"_s), started, task(u"third"_s),
        startedButDone});

    EXPECT_EQ(state.tagIdsInTree(*state.findNodeById(u"root"_s)), QSet<QString> {u"urgent"_s});
    state.toggleTagFilter(u"urgent"_s);
    EXPECT_EQ(idsOf(state.rankedRootNodes()), QStringList {u"root"_s});
    // Cleared so that the in-progress filter alone decides the next ranking; the started work lies
    // in another tree than the tag.
    state.clearTagFilter();

    // Only other counts: started-leaf is open, while done-leaf has a start time but is done, so
    // third has nothing in progress.
    EXPECT_EQ(state.inProgressRootCount(), 1);
    state.setInProgressOnly(true);
    EXPECT_EQ(idsOf(state.rankedRootNodes()), QStringList {u"other"_s});
}

TEST_F(GraphQueriesTest, SubtasksOfAGoalListANodeReachedTwiceOnce)
{
    Node outer = task(u"outer"_s);
    outer.goalId = u"g"_s;
    // Reached by two ways, through its own link to g and as a child of outer. Counted once per
    // way, the goal would show more than its three subtasks.
    Node inner = task(u"inner"_s, u"outer"_s);
    inner.goalId = u"g"_s;
    Node done = task(u"done"_s, u"inner"_s);
    done.status = u"done"_s;
    done.completedAt = now();
    state._nodes({goal(u"g"_s), outer, inner, done, note(u"note"_s, u"outer"_s)});

    EXPECT_EQ(idsOf(state.getSubtaskDescendants(u"g"_s)), (QStringList {u"outer"_s, u"inner"_s, u"done"_s}));
    // The node asked about is left out of its own result, and the note below it is no subtask.
    EXPECT_EQ(idsOf(state.getSubtaskDescendants(u"outer"_s)), (QStringList {u"inner"_s, u"done"_s}));

    const GoalProgress progress = state.getGoalProgress(*state.findNodeById(u"g"_s));
    EXPECT_EQ(progress.totalSubtasks, 3);
    EXPECT_EQ(progress.doneSubtasks, 1);
    EXPECT_EQ(progress.deletedSubtasks, 0);

    // The done task leaves the list: it still counts for its goal, as a placeholder.
    state._nodes({goal(u"g"_s), outer, inner});
    // The current list holds only outer and inner, so done can come only from what the state
    // remembers of the earlier list. A fresh state given this second list could not know of it.
    EXPECT_EQ(idsOf(state.getCountedSubtasks(u"g"_s)), (QStringList {u"outer"_s, u"inner"_s, u"done"_s}));
    const GoalProgress after = state.getGoalProgress(*state.findNodeById(u"g"_s));
    // Still 3 in total and 1 done, so removing finished work does not lower the goal's progress;
    // the deleted count marks how many of the three are placeholders.
    EXPECT_EQ(after.totalSubtasks, 3);
    EXPECT_EQ(after.doneSubtasks, 1);
    EXPECT_EQ(after.deletedSubtasks, 1);
}

TEST_F(GraphQueriesTest, ManualAndMetricGoalsCountNoSubtasks)
{
    for (const QString &mode : {u"manual"_s, u"metric"_s}) {
        Node g = goal(u"g"_s);
        g.goalMode = mode;
        g.goalCurrent = 40;
        g.goalTarget = 80;
        Node linked = task(u"linked"_s);
        linked.goalId = u"g"_s;
        state._nodes({g, linked});
        const GoalProgress progress = state.getGoalProgress(g);
        // The expected value is computed from 40 of 80 alone. If the linked open task had been
        // counted, the two results would differ.
        EXPECT_EQ(progress, computeGoalProgress(40, mode, 80, now())) << mode.toStdString();
    }
}

TEST_F(GraphQueriesTest, GoalProgressIsComputedAgainAfterMidnight)
{
    // Set one minute before midnight and before the nodes arrive, so the first answer belongs to
    // the 18th.
    clock.setNow(QDateTime(QDate(2026, 3, 18), QTime(23, 59)));
    Node g = goal(u"g"_s);
    g.goalStart = QDateTime(QDate(2026, 3, 1), QTime(0, 0));
    g.goalEnd = QDateTime(QDate(2026, 3, 31), QTime(0, 0));
    state._nodes({g});
    const GoalProgress before = state.getGoalProgress(g);
    // From the 18th to the end on the 31st is 13 days; after midnight the count starts from the
    // 19th and gives 12.
    EXPECT_EQ(before.daysLeft, 13);
    EXPECT_EQ(state.getGoalProgress(g), before);

    // Attached only after the nodes are set, so the change signalled by loading them is not in the
    // count.
    QSignalSpy changes(&state, &AppState::changed);
    clock.advance(2min);
    // Lets pending events run, so the notice of the new day can arrive before the signals are
    // counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(changes.count(), 1) << "the views are told when the day turns";
    EXPECT_EQ(state.getGoalProgress(g).daysLeft, 12) << "the node list did not change, the day did";
}

TEST_F(GraphQueriesTest, ABoardLeftOpenOvernightRanksForTheNewDay)
{
    clock.setNow(QDateTime(QDate(2026, 3, 18), QTime(23, 59)));
    Node dueTomorrow = task(u"due-tomorrow"_s);
    dueTomorrow.deadline = QDateTime(QDate(2026, 3, 19), QTime(18, 0));
    Node starred = task(u"starred"_s);
    starred.stars = 3;
    // More than six weeks overdue with three stars, so it leads as long as no other node is
    // critical.
    starred.dueDate = QDateTime(QDate(2026, 2, 1), QTime(9, 0));
    state._nodes({dueTomorrow, starred});
    ASSERT_EQ(idsOf(state.rankedRootNodes()), (QStringList {u"starred"_s, u"due-tomorrow"_s}));

    clock.advance(2min);
    // Read straight after the clock moves to 00:01, without running events or setting nodes: the
    // ranking itself must notice that its day has passed.
    EXPECT_EQ(idsOf(state.rankedRootNodes()), (QStringList {u"due-tomorrow"_s, u"starred"_s}))
        << "its deadline is today now";
    EXPECT_TRUE(state.getContainerScoreInfo(*state.findNodeById(u"due-tomorrow"_s)).isCritical);
}

TEST_F(GraphQueriesTest, AnEditRanksAsARankingFromNothingWould)
{
    // Top-level nodes with work below; an edit deep below one of them changes its rank.
    state._nodes(rootsWithWorkBelow(true));
    const QStringList first = idsOf(state.rankedRootNodes());
    // Empties the state and loads the same nodes again, so nothing kept from earlier rankings can
    // take part. It replaces the kept results as a side effect, so a ranking that should show the
    // effect of an edit must be read before this is called.
    const auto fromNothing = [&] {
        const QList<Node> kept = state.nodes();
        state._nodes({});
        state._nodes(kept);
        return idsOf(state.rankedRootNodes());
    };
    ASSERT_EQ(fromNothing(), first);

    const QString last = first.last();
    // Skips the five characters of "root-", so root-3 leads to deep-3, two levels below the root
    // that ranked last.
    Node urgent = *state.findNodeById(u"deep-"_s + last.mid(5));
    urgent.deadline = QDateTime(now().date(), QTime(18, 0));
    state.updateNode(urgent);
    const QStringList ranked = idsOf(state.rankedRootNodes());
    EXPECT_EQ(ranked.first(), last) << "the node above the edit is scored again";
    // The root in second place lies outside the edited tree, so its summary may be carried over
    // rather than scored again.
    const ContainerScoreInfo kept = state.getContainerScoreInfo(*state.findNodeById(ranked.at(1)));
    ASSERT_NE(kept.leader, nullptr);
    EXPECT_EQ(kept.leader, state.findNodeById(kept.leader->id)) << "a kept summary points into the list";
    EXPECT_EQ(fromNothing(), ranked);

    // Done and open again, a minute and more later: the others are scored again too.
    clock.advance(2min);
    state._applyLocalDone(urgent.id, false, now());
    EXPECT_EQ(idsOf(state.rankedRootNodes()), fromNothing());
    state._cancelNodeWrites();
}

// An edit changes the list's array where it lies. While another list shares the array (the undo
// history holds the board as loaded), the edit copies it once, and the summaries carried over to
// the next ranking point into the copy, not into the array the other list keeps.
TEST_F(GraphQueriesTest, AnEditCopiesTheBoardOnlyWhileItIsShared)
{
    state._nodes(rootsWithWorkBelow(false));
    // Ranks once before the edits, so there are kept summaries to carry over.
    state.rankedRootNodes();
    const Node *array = state.nodes().constData();
    const auto retitle = [&](const QString &id, const QString &title) {
        // Edits a separate copy of the node and hands it in, so the list itself is changed only by
        // updateNode.
        Node edited = *state.findNodeById(id);
        edited.title = title;
        state.updateNode(edited);
    };
    retitle(u"below-2"_s, u"Edited"_s);
    EXPECT_EQ(state.nodes().constData(), array) << "one edit does not copy the board";
    state.rankedRootNodes();

    // QList shares its array between copies until one of them is changed, so from here on the
    // array has two holders and the next edit must detach.
    const QList<Node> asLoaded = state.nodes();
    retitle(u"below-4"_s, u"Edited again"_s);
    EXPECT_NE(state.nodes().constData(), asLoaded.constData());
    // Index 9 is 2 * 4 + 1, the place of below-4 in the list without deep nodes.
    EXPECT_EQ(asLoaded.at(9).title, u"below-4"_s) << "the shared list keeps its values";
    const QStringList ranked = idsOf(state.rankedRootNodes());
    const Node *begin = state.nodes().constData();
    const Node *end = begin + state.nodes().size();
    // Tests addresses, not values: a stale pointer into the array of asLoaded would still show
    // plausible nodes, as that array stays alive.
    const auto inList = [&](const Node *node) { return node && !(node < begin) && node < end; };
    for (const QString &id : ranked) {
        const ContainerScoreInfo info = state.getContainerScoreInfo(*state.findNodeById(id));
        SCOPED_TRACE(id.toStdString());
        EXPECT_TRUE(!info.leader || inList(info.leader)) << "the leader is a node of the list";
        for (const Node *child : info.openChildren)
            EXPECT_TRUE(inList(child));
    }
    state._cancelNodeWrites();
}

TEST_F(GraphQueriesTest, TotalEstimateCountsOnlyOpenTaskDescendants)
{
    Node root = task(u"root"_s);
    root.estimateMin = 10;
    auto estimated = [&](const QString &id, qint64 minutes, const QString &status, const QString &kind) {
        Node node = task(id, u"root"_s);
        node.estimateMin = minutes;
        node.status = status;
        testing::setKind(node, kind);
        return node;
    };
    Node goalWithTaskFacet = estimated(u"goal-task"_s, 7, u"open"_s, u"goal"_s);
    goalWithTaskFacet.facets = {u"goal"_s, u"task"_s};
    state._nodes({root, estimated(u"open"_s, 20, u"open"_s, u"task"_s), estimated(u"done"_s, 40, u"done"_s, u"task"_s),
        estimated(u"dropped"_s, 80, u"dropped"_s, u"task"_s), estimated(u"note"_s, 160, u"open"_s, u"note"_s),
        goalWithTaskFacet});
    // 20 from the open task and 7 from the goal that also has the task facet. The root's own 10,
    // the done 40, the dropped 80 and the note's 160 stay out; the amounts are chosen apart, so a
    // wrong sum tells which node slipped in.
    EXPECT_EQ(state.totalEstimateMinutes(*state.findNodeById(u"root"_s)), 37);
}

TEST_F(GraphQueriesTest, GoalLinksAreFoundUpTheTree)
{
    Node linked = task(u"linked"_s);
    linked.goalId = u"g"_s;
    Node wrongLink = task(u"wrong"_s);
    wrongLink.goalId = u"plain"_s;
    Node orphan = task(u"orphan"_s, u"missing"_s);
    state._nodes({goal(u"g"_s), task(u"plain"_s), linked, task(u"mid"_s, u"linked"_s), task(u"leaf"_s, u"mid"_s),
        wrongLink, task(u"under-wrong"_s, u"wrong"_s), orphan});

    EXPECT_EQ(state.linkedGoalOf(*state.findNodeById(u"linked"_s))->id, u"g"_s);
    EXPECT_EQ(state.linkedGoalOf(wrongLink), nullptr) << "a link to something that is no goal is none";
    // Walks from leaf over mid to linked and returns the node that carries the link, not the goal
    // itself.
    EXPECT_EQ(state.goalLinkedAncestorOf(*state.findNodeById(u"leaf"_s))->id, u"linked"_s);
    EXPECT_EQ(state.goalLinkedAncestorOf(*state.findNodeById(u"under-wrong"_s)), nullptr);
    // The parent id names no node in the list, so the walk up must end there with null.
    EXPECT_EQ(state.goalLinkedAncestorOf(orphan), nullptr);
    EXPECT_EQ(idsOf(state.openGoals()), QStringList {u"g"_s});
}

TEST_F(GraphQueriesTest, LinkingATaskToAGoalUnlinksItsDescendantsFromThatGoal)
{
    Node first = task(u"first"_s, u"t"_s);
    first.goalId = u"g"_s;
    Node second = task(u"second"_s, u"first"_s);
    second.goalId = u"g"_s;
    // Linked to a different goal, so it must keep its link: only links to the very goal being set
    // are dropped, at any depth.
    Node elsewhere = task(u"elsewhere"_s, u"t"_s);
    elsewhere.goalId = u"other"_s;
    state._nodes({goal(u"g"_s), goal(u"other"_s), task(u"t"_s), first, second, elsewhere});

    state.linkTaskToGoal(*state.findNodeById(u"t"_s), *state.findNodeById(u"g"_s));
    // Nodes are looked up again after the call, since an edit may move the list's array and leave
    // older pointers behind.
    EXPECT_EQ(state.findNodeById(u"t"_s)->goalId, u"g"_s);
    EXPECT_EQ(state.findNodeById(u"first"_s)->goalId, QString());
    EXPECT_EQ(state.findNodeById(u"second"_s)->goalId, QString());
    EXPECT_EQ(state.findNodeById(u"elsewhere"_s)->goalId, u"other"_s);
    EXPECT_TRUE(state.hasPendingNodeWrite(u"t"_s));
    // The unlinked descendant needs a write of its own, as its goal changed along with that of t.
    EXPECT_TRUE(state.hasPendingNodeWrite(u"first"_s));
    state._cancelNodeWrites();
}

TEST_F(GraphQueriesTest, CompletedTasksAreNewestFirstAndKeptForTheHour)
{
    Node older = testing::doneTask(u"older"_s, now().addDays(-2));
    Node newer = testing::doneTask(u"newer"_s, now().addSecs(-60));
    Node noStamp = testing::doneTask(u"no-stamp"_s, now());
    // Without a completion time the update time stands in: one day ago, which places it between
    // newer at a minute and older at two days.
    noStamp.completedAt.reset();
    noStamp.updatedAt = now().addDays(-1);
    state._nodes({older, task(u"open"_s), noStamp, newer});

    const QList<Node> &done = state.completedTasks();
    EXPECT_EQ(idsOf(done), (QStringList {u"newer"_s, u"no-stamp"_s, u"older"_s}));
    EXPECT_EQ(state.completedTaskCount(), 3);
    clock.advance(30min);
    EXPECT_EQ(&state.completedTasks(), &done);
    EXPECT_EQ(state.completedTasks().constData(), done.constData()) << "the same list within the hour";
    // Saved as a plain address, because done refers to the state's own list and would show the new
    // array after a rebuild.
    const Node *const data = done.constData();
    // The clock now stands at 11:01, 61 minutes after the first read; at 10:30 the list was still
    // the kept one.
    clock.advance(31min);
    EXPECT_NE(state.completedTasks().constData(), data) << "a new hour builds it again";
}

TEST_F(GraphQueriesTest, ProjectAndTagLookups)
{
    // The lookups read the device copies of the active workspace's lists.
    QTemporaryDir dir;
    DeviceStore prefs(dir.filePath(u"prefs.json"_s));
    setSharedPrefs(&prefs);
    // Declared after prefs, so it runs before the store is destroyed and the shared pointer never
    // outlives what it points to.
    const auto unset = qScopeGuard([] { setSharedPrefs(nullptr); });
    // The workspace id is part of the keys below, so the lists are found only if both agree.
    prefs.setString(u"active_workspace_id"_s, u"w1"_s);
    prefs.setStringList(u"u_anon_ws_w1_user_projects"_s,
        {uR"({"id":"p1","name":"Garden","color":"#336699"})"_s, uR"({"id":"p2","name":"Broken","color":"blue"})"_s});
    prefs.setStringList(u"u_anon_ws_w1_user_tags"_s, {uR"({"id":"t-b","name":"beta"})"_s, uR"({"id":"t-a","name":"Alpha"})"_s});
    // A second state, built once the store is shared and filled; the fixture's own state was made
    // before there was one.
    AppState withLists({.messenger = &messenger});

    // The lookup accepts a name in place of an id and ignores its case; an empty key finds
    // nothing.
    EXPECT_EQ(withLists.getProjectById(u"garden"_s)->id, u"p1"_s);
    EXPECT_EQ(withLists.getProjectById(QString()), std::nullopt);
    EXPECT_EQ(withLists.getProjectColor(u"p1"_s), QColor(0x33, 0x66, 0x99));
    // The stored "blue" is not taken as a color name, so p2 gets the same fallback as an unknown
    // project.
    EXPECT_EQ(withLists.getProjectColor(u"p2"_s), withLists.primaryBaseColor());
    EXPECT_EQ(withLists.getProjectColor(u"unknown"_s), withLists.primaryBaseColor());

    Node parent = task(u"parent"_s);
    parent.project = u"Garden"_s;
    Node child = task(u"child"_s, u"parent"_s);
    child.tagIds = {u"t-b"_s, u"deleted"_s, u"t-a"_s};
    withLists._nodes({parent, child});
    // The child has no project of its own and takes its parent's; the key is the name as stored
    // there.
    EXPECT_EQ(withLists.projectKeyOf(child), u"Garden"_s);
    // The id "deleted" matches no known tag and is dropped, and the order on the node, t-b before
    // t-a, does not matter.
    EXPECT_EQ(idsOf(withLists.tagsOf(child)), (QStringList {u"t-a"_s, u"t-b"_s})) << "in the order of the tag list";
    EXPECT_EQ(withLists.getTagByName(u"  ALPHA "_s)->id, u"t-a"_s);
    EXPECT_EQ(withLists.getTagById(u"t-b"_s)->name, u"beta"_s);
    EXPECT_EQ(withLists.getTagById(QString()), std::nullopt);
    EXPECT_EQ(withLists.tagUsageCount(u"t-a"_s), 1);
}

} // namespace
} // namespace kirt
