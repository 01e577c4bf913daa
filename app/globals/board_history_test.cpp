#include "globals/board_history.h"

#include "testing/node_fixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

const QDateTime start(QDate(2026, 3, 2), QTime(9, 0));

QList<Node> listOf(const QString &id)
{
    return {testing::openTask(id, start)};
}

// The owner of the lists, as the state is one: it tells the history before each change of its
// node list and puts each step in place without a word.
struct Owner {
    BoardHistory history;
    QList<Node> nodes;
    QList<Edge> edges;

    void record(int second, bool force = true) { history.record(nodes, edges, force, start.addSecs(second)); }
    void recordAt(const QDateTime &at, bool force) { history.record(nodes, edges, force, at); }
    void changeAt(const QList<std::pair<qsizetype, QString>> &titles)
    {
        QList<qsizetype> places;
        for (const auto &[at, title] : titles)
            places.append(at);
        history.noteChangingAt(nodes, places);
        for (const auto &[at, title] : titles) {
            nodes[at].title = title;
            nodes[at].status = title.endsWith(u'!') ? u"done"_s : u"open"_s;
        }
    }
    void replace(QList<Node> next)
    {
        history.noteReplacing(nodes);
        nodes = std::move(next);
    }
    std::optional<BoardHistory::Step> step(bool back)
    {
        std::optional<BoardHistory::Step> step = back ? history.back(nodes, edges) : history.forward(nodes, edges);
        if (!step)
            return step;
        if (step->patch) {
            for (const auto &[at, node] : *step->patch)
                nodes[at] = node;
        } else {
            nodes = step->snapshot.nodes;
        }
        edges = step->snapshot.edges;
        return step;
    }
};

TEST(BoardHistory, EditsInQuickSuccessionFormOneStep)
{
    Owner owner;
    for (int i = 0; i < 5; ++i) {
        owner.replace(listOf(QString::number(i)));
        owner.recordAt(start.addMSecs(100 * i), false);
    }
    EXPECT_EQ(owner.history.undoCount(), 1);
    owner.replace(listOf(u"late"_s));
    owner.recordAt(start.addMSecs(400 + 700), false);
    EXPECT_EQ(owner.history.undoCount(), 2);
    owner.replace(listOf(u"forced"_s));
    owner.recordAt(start.addMSecs(1200), true);
    EXPECT_EQ(owner.history.undoCount(), 3) << "a forced record always pushes";
    owner.replace(listOf(u"now"_s));

    // The first snapshot of a stream is the one kept.
    owner.step(true);
    owner.step(true);
    ASSERT_TRUE(owner.step(true).has_value());
    EXPECT_EQ(testing::idsOf(owner.nodes), QStringList {u"0"_s});
}

TEST(BoardHistory, KeepsTwentyStepsAndANewChangeDropsTheRedoSteps)
{
    Owner owner;
    for (int i = 0; i < 21; ++i) {
        owner.replace(listOf(QString::number(i)));
        owner.record(i);
    }
    EXPECT_EQ(owner.history.undoCount(), 20);
    owner.replace(listOf(u"now"_s));

    EXPECT_EQ(owner.step(false), std::nullopt);
    ASSERT_TRUE(owner.step(true).has_value());
    EXPECT_EQ(testing::idsOf(owner.nodes), QStringList {u"20"_s});
    EXPECT_TRUE(owner.history.canRedo());
    ASSERT_TRUE(owner.step(false).has_value());
    EXPECT_EQ(testing::idsOf(owner.nodes), QStringList {u"now"_s});
    owner.step(true);
    // Right after a step a record is never coalesced, and it ends the redo steps.
    owner.recordAt(start.addSecs(21), false);
    EXPECT_FALSE(owner.history.canRedo());

    BoardHistory empty;
    EXPECT_EQ(empty.stepBack({}, {}), std::nullopt);
    EXPECT_FALSE(empty.canRedo());
}

TEST(BoardHistory, DiffWritesWhatChangedParentsFirst)
{
    Node kept = testing::openTask(u"kept"_s, start);
    Node stamped = kept;
    stamped.updatedAt = start.addSecs(60);
    stamped.touchedAt = start.addSecs(60);
    Node gone = testing::openTask(u"gone"_s, start);
    Node child = testing::openTask(u"child"_s, start);
    child.parentId = u"parent"_s;
    Node parent = testing::openTask(u"parent"_s, start);
    Node renamed = kept;
    renamed.title = u"Renamed"_s;

    const SnapshotDiff stampsOnly = BoardHistory::diff({{kept}, {}}, {{stamped}, {}});
    EXPECT_TRUE(stampsOnly.upserts.isEmpty()) << "moved stamps alone are no change";

    const SnapshotDiff diff = BoardHistory::diff({{kept, gone}, {}}, {{child, renamed, parent}, {}});
    EXPECT_EQ(diff.deletedIds, QStringList {u"gone"_s});
    EXPECT_EQ(testing::idsOf(diff.upserts), (QStringList {u"kept"_s, u"parent"_s, u"child"_s}))
        << "the renamed node and the new ones, each parent before its child";
    EXPECT_EQ(diff.upserts[0].title, u"Renamed"_s);

    const Edge blocks {u"a"_s, u"b"_s, u"blocks"_s};
    const Edge related {u"a"_s, u"b"_s, u"related"_s};
    const Edge other {u"b"_s, u"c"_s, u"blocks"_s};
    const SnapshotDiff edges = BoardHistory::diff({{}, {blocks, other}}, {{}, {related}});
    EXPECT_TRUE(edges.addedEdges.isEmpty()) << "a changed type alone is no difference";
    ASSERT_EQ(edges.removedEdges.size(), 1);
    EXPECT_EQ(edges.removedEdges[0], other);

    // A cycle of parents still ends.
    Node loopA = testing::openTask(u"loop-a"_s, start);
    loopA.parentId = u"loop-b"_s;
    Node loopB = testing::openTask(u"loop-b"_s, start);
    loopB.parentId = u"loop-a"_s;
    EXPECT_EQ(BoardHistory::diff({}, {{loopA, loopB}, {}}).upserts.size(), 2);
}

// A small board: a child before its parent, with two other tasks between and after.
QList<Node> boardWithAChild()
{
    Node child = testing::openTask(u"child"_s, start);
    child.parentId = u"parent"_s;
    return {child, testing::openTask(u"a"_s, start), testing::openTask(u"parent"_s, start),
        testing::openTask(u"b"_s, start)};
}

// Every step, kept by its changes or whole, restores exactly the lists recorded, and writes
// what a comparison of the whole lists writes. The owner edits nodes where they lie, replaces
// its list (a node added, one removed, two swapped) and changes its edges, in a fixed sequence
// of mixed changes, records, undos and redos checked against plain copies of every list.
TEST(BoardHistory, EveryStepRestoresTheListsRecordedAndWritesTheirDifference)
{
    Owner owner;
    owner.nodes = boardWithAChild();
    QList<BoardSnapshot> undo;
    QList<BoardSnapshot> redo;
    quint32 seed = 7;
    const auto next = [&](quint32 below) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % below;
    };
    int added = 0;
    int patchSteps = 0;
    int wholeSteps = 0;
    const auto step = [&](bool back, int round) {
        QList<BoardSnapshot> &from = back ? undo : redo;
        QList<BoardSnapshot> &to = back ? redo : undo;
        const BoardSnapshot before {owner.nodes, owner.edges};
        const std::optional<BoardHistory::Step> taken = owner.step(back);
        ASSERT_EQ(taken.has_value(), !from.isEmpty()) << "round " << round;
        if (!taken)
            return;
        const BoardSnapshot expected = from.takeLast();
        to.append(before);
        SCOPED_TRACE("round " + std::to_string(round));
        EXPECT_EQ(owner.nodes, expected.nodes);
        EXPECT_EQ(owner.edges, expected.edges);
        const SnapshotDiff whole = BoardHistory::diff(before, expected);
        EXPECT_EQ(taken->diff.deletedIds, whole.deletedIds);
        EXPECT_EQ(testing::idsOf(taken->diff.upserts), testing::idsOf(whole.upserts));
        EXPECT_EQ(taken->diff.upserts, whole.upserts);
        EXPECT_EQ(taken->diff.removedEdges, whole.removedEdges);
        EXPECT_EQ(taken->diff.addedEdges, whole.addedEdges);
        ++(taken->patch ? patchSteps : wholeSteps);
    };
    for (int round = 0; round < 600; ++round) {
        const quint32 what = next(20);
        if (what < 4) {
            owner.record(round);
            undo.append({owner.nodes, owner.edges});
            while (undo.size() > BoardHistory::capacity)
                undo.removeFirst();
            redo.clear();
        } else if (what < 10) {
            // One to three nodes where they lie; a title ending in "!" also marks it done.
            QList<std::pair<qsizetype, QString>> titles;
            const quint32 count = 1 + next(3);
            for (quint32 i = 0; i < count; ++i) {
                const qsizetype at = next(quint32(owner.nodes.size()));
                if (std::none_of(titles.cbegin(), titles.cend(), [&](const auto &t) { return t.first == at; }))
                    titles.append({at, u"Round %1%2"_s.arg(round).arg(next(2) ? u"!"_s : QString())});
            }
            owner.changeAt(titles);
        } else if (what < 12) {
            QList<Node> list = owner.nodes;
            const quint32 how = next(3);
            if (how == 0 || list.size() < 3) {
                Node node = testing::openTask(u"added-%1"_s.arg(++added), start);
                if (next(2))
                    node.parentId = list.at(next(quint32(list.size()))).id;
                list.insert(next(quint32(list.size() + 1)), node);
            } else if (how == 1) {
                list.removeAt(next(quint32(list.size())));
            } else {
                list.swapItemsAt(next(quint32(list.size())), next(quint32(list.size())));
            }
            owner.replace(std::move(list));
        } else if (what < 13) {
            const QString from = owner.nodes.at(next(quint32(owner.nodes.size()))).id;
            const QString to = owner.nodes.at(next(quint32(owner.nodes.size()))).id;
            if (next(2) && !owner.edges.isEmpty())
                owner.edges.removeFirst();
            else
                owner.edges.append(Edge {from, to, u"blocks"_s});
        } else {
            step(what < 17, round);
        }
        ASSERT_FALSE(::testing::Test::HasFailure()) << "first failure in round " << round;
    }
    EXPECT_GT(patchSteps, 50);
    EXPECT_GT(wholeSteps, 10);

    // Parents first, also when the child stands before its parent in the list.
    Owner family;
    family.nodes = boardWithAChild();
    family.record(1);
    family.changeAt({{0, u"Child done!"_s}, {2, u"Parent done!"_s}});
    const std::optional<BoardHistory::Step> first = family.step(true);
    ASSERT_TRUE(first && first->patch);
    EXPECT_EQ(testing::idsOf(first->diff.upserts), (QStringList {u"parent"_s, u"child"_s}));
}

// Edits where the nodes lie keep only the records they change: the board itself is held once,
// by its owner, from the first step on. A replaced list is kept whole once and shared after.
TEST(BoardHistory, KeepsOnlyTheRecordsThatChange)
{
    Owner owner;
    for (int i = 0; i < 500; ++i)
        owner.nodes.append(testing::openTask(u"n%1"_s.arg(i), start));
    // A change before the first record is no step of its own.
    owner.changeAt({{3, u"Before the first step"_s}});
    const QList<Node> beforeFirst = owner.nodes;
    EXPECT_EQ(owner.history.distinctRecordCount(), 0) << "nothing is held before a step";
    for (int step = 0; step < 20; ++step) {
        owner.record(step);
        owner.changeAt({{step, u"Edited %1"_s.arg(step)}});
    }
    EXPECT_EQ(owner.history.undoCount(), 20);
    EXPECT_EQ(owner.history.distinctRecordCount(), 20) << "one record for each step";

    const QList<Node> edited = owner.nodes;
    for (int i = 0; i < 20; ++i) {
        const std::optional<BoardHistory::Step> back = owner.step(true);
        ASSERT_TRUE(back && back->patch);
        EXPECT_EQ(testing::idsOf(back->diff.upserts), QStringList {u"n%1"_s.arg(19 - i)});
    }
    EXPECT_EQ(owner.nodes, beforeFirst);
    EXPECT_EQ(owner.history.distinctRecordCount(), 20) << "each redo step holds the record it puts back";
    while (owner.step(false)) { }
    EXPECT_EQ(owner.nodes, edited);

    // A node added: the list as it stood is kept whole, by the records of its own array.
    QList<Node> more = owner.nodes;
    more.prepend(testing::openTask(u"new"_s, start));
    owner.record(30);
    owner.replace(more);
    EXPECT_LE(owner.history.distinctRecordCount(), 500 + 20);
    // Later replacements share the records of that whole step.
    for (int step = 0; step < 5; ++step) {
        owner.record(31 + step);
        owner.changeAt({{step + 1, u"Edited again %1"_s.arg(step)}});
        QList<Node> fewer = owner.nodes;
        fewer.removeLast();
        owner.record(40 + step);
        owner.replace(fewer);
    }
    EXPECT_LE(owner.history.distinctRecordCount(), 500 + 20 + 5) << "no second copy of the board";
    owner.step(true);
    EXPECT_EQ(owner.nodes.size(), 497);
    owner.step(true);
    EXPECT_EQ(owner.nodes.at(5).title, u"Edited 4"_s) << "the edit of that step is undone";
}

TEST(BoardHistory, AReplacedListIsWhatTheNextStepGoesBackTo)
{
    const QList<Node> first {testing::openTask(u"a"_s, start), testing::openTask(u"b"_s, start),
        testing::openTask(u"gone"_s, start)};
    // The same ids in the same places with other values, and a list of other ids.
    QList<Node> retitled = first;
    for (Node &node : retitled)
        node.title = u"Changed elsewhere"_s;
    const QList<Node> others {testing::openTask(u"new"_s, start), testing::openTask(u"a"_s, start),
        testing::openTask(u"b"_s, start)};
    for (const QList<Node> &second : {retitled, others}) {
        for (const bool cleared : {false, true}) {
            SCOPED_TRACE(testing::idsOf(second).join(u',').toStdString() + (cleared ? " cleared" : " replaced"));
            Owner owner;
            owner.nodes = first;
            owner.record(0);
            owner.changeAt({{0, u"Edited first"_s}});
            if (cleared) {
                owner.history.clear();
                owner.nodes = second;
            } else {
                owner.replace(second);
            }
            owner.record(1);
            owner.changeAt({{1, u"Edited"_s}});

            const std::optional<BoardHistory::Step> back = owner.step(true);
            ASSERT_TRUE(back.has_value());
            EXPECT_EQ(owner.nodes, second) << "the list as replaced, nothing of the one before";
            EXPECT_EQ(testing::idsOf(back->diff.upserts), QStringList {second.at(1).id});
            EXPECT_TRUE(back->diff.deletedIds.isEmpty());
            EXPECT_EQ(owner.history.canUndo(), !cleared);
        }
    }
}

} // namespace
} // namespace kirt
