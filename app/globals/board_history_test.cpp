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

TEST(BoardHistory, EditsInQuickSuccessionFormOneStep)
{
    BoardHistory history;
    for (int i = 0; i < 5; ++i)
        history.record(listOf(QString::number(i)), {}, false, start.addMSecs(100 * i));
    EXPECT_EQ(history.undoCount(), 1);
    history.record(listOf(u"late"_s), {}, false, start.addMSecs(400 + 700));
    EXPECT_EQ(history.undoCount(), 2);
    history.record(listOf(u"forced"_s), {}, true, start.addMSecs(1200));
    EXPECT_EQ(history.undoCount(), 3) << "a forced record always pushes";

    // The first snapshot of a stream is the one kept.
    history.stepBack({}, {});
    history.stepBack({}, {});
    const std::optional<BoardSnapshot> first = history.stepBack({}, {});
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(testing::idsOf(first->nodes), QStringList {u"0"_s});
}

TEST(BoardHistory, KeepsTwentyStepsAndANewChangeDropsTheRedoSteps)
{
    BoardHistory history;
    for (int i = 0; i < 21; ++i)
        history.record(listOf(QString::number(i)), {}, true, start.addSecs(i));
    EXPECT_EQ(history.undoCount(), 20);

    EXPECT_EQ(history.stepForward({}, {}), std::nullopt);
    const std::optional<BoardSnapshot> back = history.stepBack(listOf(u"now"_s), {});
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(testing::idsOf(back->nodes), QStringList {u"20"_s});
    EXPECT_TRUE(history.canRedo());
    const std::optional<BoardSnapshot> forward = history.stepForward(back->nodes, {});
    ASSERT_TRUE(forward.has_value());
    EXPECT_EQ(testing::idsOf(forward->nodes), QStringList {u"now"_s});
    history.stepBack(forward->nodes, {});
    // Right after a step a record is never coalesced, and it ends the redo steps.
    history.record(listOf(u"new"_s), {}, false, start.addSecs(21));
    EXPECT_FALSE(history.canRedo());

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

// The list of a step: the whole snapshot, or the current list with the step's records put back.
QList<Node> restored(const BoardHistory::Step &step, QList<Node> current)
{
    if (!step.patch)
        return step.snapshot.nodes;
    for (const auto &[at, node] : *step.patch)
        current[at] = node;
    return current;
}

TEST(BoardHistory, ChangesToldByPlaceStepLikeTheWholeComparison)
{
    // Two histories see the same changes; one is told where they lie, the other compares the
    // whole lists. Every step must restore the same list and write the same difference.
    QList<Node> nodes = boardWithAChild();
    BoardHistory told;
    BoardHistory whole;
    const auto change = [&](const QList<std::pair<qsizetype, QString>> &titles, int second) {
        told.record(nodes, {}, true, start.addSecs(second));
        whole.record(nodes, {}, true, start.addSecs(second));
        QList<qsizetype> places;
        for (const auto &[at, title] : titles) {
            nodes[at].title = title;
            nodes[at].status = title.endsWith(u'!') ? u"done"_s : u"open"_s;
            places.append(at);
        }
        told.noteChangedAt(places);
        whole.noteReplaced();
    };
    const auto step = [&](bool back) {
        std::optional<BoardHistory::Step> fast = back ? told.back(nodes, {}) : told.forward(nodes, {});
        std::optional<BoardHistory::Step> slow = back ? whole.back(nodes, {}) : whole.forward(nodes, {});
        EXPECT_TRUE(fast && fast->patch) << "told steps put back records where they lie";
        EXPECT_TRUE(slow && !slow->patch);
        if (!fast || !slow)
            return;
        const QList<Node> list = restored(*fast, nodes);
        EXPECT_EQ(list, slow->snapshot.nodes);
        EXPECT_EQ(fast->diff.deletedIds, slow->diff.deletedIds);
        EXPECT_EQ(testing::idsOf(fast->diff.upserts), testing::idsOf(slow->diff.upserts));
        EXPECT_EQ(fast->diff.upserts, slow->diff.upserts);
        nodes = list;
        // The lists just restored are what both histories now stand on.
        told.noteChangedAt({});
        whole.noteReplaced();
    };

    change({{0, u"Child done!"_s}, {2, u"Parent done!"_s}}, 1);
    change({{1, u"A"_s}}, 2);
    change({{1, u"A again"_s}, {3, u"B!"_s}}, 3);
    step(true);
    step(true);
    // Parents first, also when the child stands before its parent in the list.
    const std::optional<BoardHistory::Step> first = told.back(nodes, {});
    ASSERT_TRUE(first && first->patch);
    EXPECT_EQ(testing::idsOf(first->diff.upserts), (QStringList {u"parent"_s, u"child"_s}));
    std::optional<BoardHistory::Step> same = whole.back(nodes, {});
    ASSERT_TRUE(same.has_value());
    EXPECT_EQ(restored(*first, nodes), same->snapshot.nodes);
    nodes = same->snapshot.nodes;
    told.noteChangedAt({});
    whole.noteReplaced();
    step(false);
    step(false);
    step(false);
    EXPECT_EQ(told.distinctRecordCount(), whole.distinctRecordCount());

    // A list replaced without a word is compared whole again.
    nodes.prepend(testing::openTask(u"new"_s, start));
    told.record(nodes, {}, true, start.addSecs(10));
    nodes.removeFirst();
    told.noteReplaced();
    const std::optional<BoardHistory::Step> replaced = told.back(nodes, {});
    ASSERT_TRUE(replaced.has_value());
    EXPECT_FALSE(replaced->patch.has_value());
    EXPECT_EQ(testing::idsOf(replaced->snapshot.nodes).first(), u"new"_s);
    EXPECT_EQ(replaced->diff.upserts.size(), 1);
}

TEST(BoardHistory, TheFirstChangeAfterALoadStepsLikeTheLaterOnes)
{
    // One history holds a copy of the lists as loaded and is told where they change; the other
    // compares whole lists. The first steps after the load must agree exactly.
    QList<Node> nodes = boardWithAChild();
    BoardHistory loaded;
    BoardHistory whole;
    loaded.noteLoaded(nodes, {});
    EXPECT_EQ(loaded.distinctRecordCount(), nodes.size()) << "the copy is taken at the load";
    EXPECT_FALSE(loaded.canUndo());
    const auto retitle = [&](qsizetype at, const QString &title) {
        nodes[at].title = title;
        nodes[at].status = title.endsWith(u'!') ? u"done"_s : u"open"_s;
        loaded.noteChangedAt({at});
        whole.noteReplaced();
    };

    // A change told before the first record is part of what the first step goes back to.
    retitle(3, u"B before the first step"_s);
    const QList<Node> beforeFirst = nodes;
    loaded.record(nodes, {}, true, start);
    whole.record(nodes, {}, true, start);
    retitle(0, u"Child done!"_s);
    retitle(2, u"Parent done!"_s);
    EXPECT_EQ(loaded.distinctRecordCount(), nodes.size()) << "the first step shares the copy's records";
    loaded.record(nodes, {}, true, start.addSecs(1));
    whole.record(nodes, {}, true, start.addSecs(1));
    retitle(1, u"A"_s);

    for (int i = 0; i < 2; ++i) {
        std::optional<BoardHistory::Step> fast = loaded.back(nodes, {});
        std::optional<BoardHistory::Step> slow = whole.back(nodes, {});
        ASSERT_TRUE(fast && fast->patch) << "step " << i << " puts back records where they lie";
        ASSERT_TRUE(slow.has_value());
        const QList<Node> list = restored(*fast, nodes);
        EXPECT_EQ(list, slow->snapshot.nodes);
        EXPECT_EQ(fast->diff.upserts, slow->diff.upserts);
        EXPECT_EQ(fast->diff.deletedIds, slow->diff.deletedIds);
        nodes = list;
        loaded.noteChangedAt({});
        whole.noteReplaced();
    }
    EXPECT_EQ(nodes, beforeFirst);
    EXPECT_FALSE(loaded.canUndo());
    EXPECT_EQ(loaded.stepBack(nodes, {}), std::nullopt);
    EXPECT_EQ(loaded.distinctRecordCount(), whole.distinctRecordCount()) << "no copy is held beside the steps";

    // The first step holds the whole list as it stood, also for a step that compares whole.
    BoardHistory history;
    QList<Node> list = beforeFirst;
    history.noteLoaded(list, {});
    list[1].title = u"Told before the first step"_s;
    history.noteChangedAt({1});
    const QList<Node> recorded = list;
    history.record(list, {}, true, start);
    list[0].title = u"Later"_s;
    history.noteReplaced();
    const std::optional<BoardSnapshot> back = history.stepBack(list, {});
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->nodes, recorded);
}

TEST(BoardHistory, AListLoadedAgainReplacesTheCopyOfTheLoadBefore)
{
    const QList<Node> first {testing::openTask(u"a"_s, start), testing::openTask(u"b"_s, start),
        testing::openTask(u"gone"_s, start)};
    // The same ids in the same places with other values, and a list of other ids.
    QList<Node> retitled = first;
    for (Node &node : retitled)
        node.title = u"Changed elsewhere"_s;
    const QList<Node> others {testing::openTask(u"new"_s, start), testing::openTask(u"a"_s, start),
        testing::openTask(u"b"_s, start)};
    enum class Way { LoadedAgain, ReplacedUntold, Cleared };
    for (const QList<Node> &second : {retitled, others}) {
        for (const Way way : {Way::LoadedAgain, Way::ReplacedUntold, Way::Cleared}) {
            SCOPED_TRACE(testing::idsOf(second).join(u',').toStdString() + " way " + std::to_string(int(way)));
            BoardHistory history;
            history.noteLoaded(first, {});
            QList<Node> nodes = second;
            if (way == Way::LoadedAgain)
                history.noteLoaded(nodes, {});
            else if (way == Way::ReplacedUntold)
                history.noteReplaced();
            else
                history.clear();
            history.record(nodes, {}, true, start);
            nodes[1].title = u"Edited"_s;
            history.noteChangedAt({1});

            const std::optional<BoardHistory::Step> back = history.back(nodes, {});
            ASSERT_TRUE(back.has_value());
            EXPECT_EQ(restored(*back, nodes), second) << "the list as loaded last, nothing of the one before";
            EXPECT_EQ(testing::idsOf(back->diff.upserts), QStringList {second.at(1).id});
            EXPECT_TRUE(back->diff.deletedIds.isEmpty());
            EXPECT_LE(history.distinctRecordCount(), second.size() + 1);
        }
    }
}

} // namespace
} // namespace kirt
