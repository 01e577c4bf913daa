/*
 * Builds small trees from flat node lists and checks what the walks return. The lists are often
 * given out of board order, so an expected order has to come from sort order and creation time
 * rather than from list position. Results are compared as id lists, which pins both membership and
 * order. The later tests cover damaged data, closed nodes and the questions asked of a whole
 * subtree.
 */
#include "functions/node_tree.h"

#include "testing/node_fixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using kirt::testing::childTask;
using kirt::testing::idsOf;
using kirt::testing::localAt;
using kirt::testing::openTask;

namespace kirt {
namespace {

// A fixed instant, so creation and start times do not depend on when the tests run.
const QDateTime kNow = localAt(2026, 5, 13, 10, 0);

// The fixture is called without a sort order, so the position among siblings is set on the node it
// returns.
Node child(const QString &id, const QString &parentId, double sortOrder)
{
    Node node = childTask(id, parentId, kNow);
    node.sortOrder = sortOrder;
    return node;
}

TEST(NodeTree, ListsChildrenBeforeEachChildsOwnDescendants)
{
    //  a ─┬─ b ─┬─ d ── f
    //     │     └─ e
    //     └─ c ── g
    const NodeTree tree({child(u"g"_s, u"c"_s, 0), child(u"f"_s, u"d"_s, 0), child(u"e"_s, u"b"_s, 2),
        child(u"d"_s, u"b"_s, 1), child(u"c"_s, u"a"_s, 5), child(u"b"_s, u"a"_s, 3), openTask(u"a"_s, kNow)});
    EXPECT_EQ(idsOf(tree.roots()), QStringList({u"a"_s}));
    EXPECT_EQ(idsOf(tree.childrenOf(u"a"_s)), QStringList({u"b"_s, u"c"_s}));
    // Both children of "a" come first, b (3) before c (5); then b's subtree gives d, e, f, and c's
    // gives g.
    EXPECT_EQ(idsOf(tree.descendantsOf(u"a"_s)), QStringList({u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s, u"g"_s}));
    EXPECT_EQ(idsOf(tree.descendantsOf(u"b"_s)), QStringList({u"d"_s, u"e"_s, u"f"_s}));
    EXPECT_TRUE(tree.descendantsOf(u"g"_s).isEmpty());
    EXPECT_TRUE(tree.descendantsOf(u"missing"_s).isEmpty());
}

TEST(NodeTree, ChildrenInBoardOrderWithCreationTimeOnTies)
{
    // "late" and "early" share sort order 1 and "late" is listed first, so only the creation time,
    // 60 seconds apart, can put "early" ahead.
    Node late = child(u"late"_s, u"p"_s, 1);
    late.createdAt = kNow.addSecs(60);
    Node early = child(u"early"_s, u"p"_s, 1);
    early.createdAt = kNow;
    const NodeTree tree({late, child(u"last"_s, u"p"_s, 7.5), early, child(u"first"_s, u"p"_s, -2)});
    EXPECT_EQ(idsOf(tree.childrenOf(u"p"_s)), QStringList({u"first"_s, u"early"_s, u"late"_s, u"last"_s}));
}

TEST(NodeTree, ChildrenOfAParentMissingFromTheListStillListInBoardOrder)
{
    const NodeTree tree({child(u"b"_s, u"gone"_s, 2), child(u"a"_s, u"gone"_s, 1), child(u"under-a"_s, u"a"_s, 0)});
    EXPECT_EQ(idsOf(tree.childrenOf(u"gone"_s)), QStringList({u"a"_s, u"b"_s}));
    EXPECT_EQ(idsOf(tree.descendantsOf(u"gone"_s)), QStringList({u"a"_s, u"b"_s, u"under-a"_s}));
    // A parent id that matches no node still counts as a parent, so these nodes do not become
    // roots.
    EXPECT_TRUE(tree.roots().isEmpty());
}

TEST(NodeTree, WalksEndOnCyclesAndRepeatedIds)
{
    Node selfParent = child(u"self"_s, u"self"_s, 0);
    const NodeTree tree({child(u"x"_s, u"y"_s, 0), child(u"y"_s, u"x"_s, 0), selfParent,
        // Two stored rows with one id: the second hangs below the first.
        child(u"dup"_s, u"root"_s, 0), child(u"dup"_s, u"dup"_s, 1), openTask(u"root"_s, kNow)});
    // The starting node counts as seen: x leads to y, and y's child x is not listed again.
    EXPECT_EQ(idsOf(tree.descendantsOf(u"x"_s)), QStringList({u"y"_s}));
    EXPECT_EQ(idsOf(tree.descendantsOf(u"y"_s)), QStringList({u"x"_s}));
    EXPECT_TRUE(tree.descendantsOf(u"self"_s).isEmpty());
    // Seen nodes must be told apart by position, not id; otherwise the second "dup" would be
    // dropped as a repeat of the first.
    EXPECT_EQ(idsOf(tree.descendantsOf(u"root"_s)), QStringList({u"dup"_s, u"dup"_s}));
    EXPECT_FALSE(tree.isInProgressInTree(tree.nodes()[0]));
    EXPECT_EQ(idsOf(tree.roots()), QStringList({u"root"_s}));
}

TEST(NodeTree, OpenDescendantsLeaveClosedNodesOutButWalkBelowThem)
{
    Node done = child(u"done"_s, u"r"_s, 0);
    done.status = u"done"_s;
    Node dropped = child(u"dropped"_s, u"r"_s, 1);
    dropped.status = u"dropped"_s;
    const NodeTree tree({openTask(u"r"_s, kNow), done, dropped, child(u"below"_s, u"done"_s, 0)});
    // "done" is filtered from the result only; the walk still passes through it to reach "below".
    EXPECT_EQ(idsOf(tree.openDescendantsOf(u"r"_s)), QStringList({u"below"_s}));
}

TEST(NodeTree, ProgressAndTagsOfAWholeSubtree)
{
    Node root = openTask(u"r"_s, kNow);
    root.tagIds = {u"own"_s};
    Node started = child(u"started"_s, u"mid"_s, 0);
    started.startedAt = kNow;
    started.tagIds = {u"deep"_s, u"own"_s};
    Node startedButDone = child(u"closed"_s, u"other"_s, 0);
    startedButDone.startedAt = kNow;
    startedButDone.status = u"done"_s;
    const NodeTree tree({root, child(u"mid"_s, u"r"_s, 0), started, openTask(u"other"_s, kNow), startedButDone});
    // Indices follow the list above: 0 is "r", 2 is "started", 3 is "other". "r" counts through
    // its grandchild "started".
    EXPECT_TRUE(tree.isInProgressInTree(tree.nodes()[0]));
    EXPECT_TRUE(tree.isInProgressInTree(tree.nodes()[2]));
    EXPECT_FALSE(tree.isInProgressInTree(tree.nodes()[3])) << "a done node is not in progress";
    EXPECT_EQ(tree.tagIdsInTree(tree.nodes()[0]), QSet<QString>({u"own"_s, u"deep"_s}));
    EXPECT_TRUE(tree.tagIdsInTree(tree.nodes()[3]).isEmpty());
}

TEST(NodeTree, NodesWithAnEmptyParentIdAreRoots)
{
    Node blankParent = openTask(u"b"_s, kNow);
    blankParent.parentId = u""_s;
    const NodeTree tree({openTask(u"a"_s, kNow), child(u"orphan"_s, u"gone"_s, 0), blankParent});
    // "orphan" is left out because it names a parent, even an absent one; the other two keep list
    // order.
    EXPECT_EQ(idsOf(tree.roots()), QStringList({u"a"_s, u"b"_s}));
}

} // namespace
} // namespace kirt
