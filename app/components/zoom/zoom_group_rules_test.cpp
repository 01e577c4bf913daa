/*
 * Tests the placing rules as free functions and the board model's drag against a real state. The
 * rule tests feed plain values, partly from tables of named cases, and need no setup. The drag
 * tests share a fixture that joins a board to a state, makes up the card boxes and turns a column
 * and a height into a call of track(). They start a drag, track it, leave or drop, and then read
 * the board's properties and the moveRequested signals caught by a spy.
 */
#include "components/zoom/zoom_group_board_model.h"
#include "components/zoom/zoom_group_drops.h"
#include "components/zoom/zoom_grouped_cards_model.h"

#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "support/device_store.h"
#include "testing/node_fixture.h"

#include <QCoro/QCoroTask>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// Null stands for a child without a group, while an empty text stays a present but empty id. The
// case tables can thus hold plain C strings.
std::optional<QString> group(const char *id)
{
    if (!id)
        return std::nullopt;
    return QString::fromUtf8(id);
}

// One drop on a strip and its expected answer. A null nodeGroup is an ungrouped child, and an
// empty stripGroup is the ungrouped card.
struct StripCase {
    const char *name;
    const char *stripGroup;
    qsizetype index;
    const char *nodeGroup;
    const char *nodeId;
    bool accepts;
};

// Within the own group the two refused strips depend on the child's place: 1 and 2 for y, 2 and 3
// for z. The last row has a child of group a that the card does not list, which leaves no strip to
// refuse.
TEST(ZoomGroupRules, AStripRefusesOnlyThePlacesAroundTheDraggedChildItself)
{
    // The card of group "a" shows x, y, z; its strips are 0 to 3.
    const QStringList items {u"x"_s, u"y"_s, u"z"_s};
    const StripCase cases[] = {
        {"the second tile onto the strip above it", "a", 1, "a", "y", false},
        {"the second tile onto the strip below it", "a", 2, "a", "y", false},
        {"the second tile onto the top strip", "a", 0, "a", "y", true},
        {"the second tile onto the last strip", "a", 3, "a", "y", true},
        {"the first tile onto the last strip", "a", 3, "a", "x", true},
        {"the last tile onto the last strip", "a", 3, "a", "z", false},
        {"a tile of another group anywhere", "a", 1, "b", "q", true},
        {"an ungrouped tile onto a group's strip", "a", 2, nullptr, "q", true},
        {"a grouped tile onto the ungrouped card's strip", "", 0, "a", "y", true},
        {"an ungrouped tile next to itself in the ungrouped card", "", 1, nullptr, "y", false},
        {"a tile of the group that the card does not list", "a", 1, "a", "w", true},
    };
    for (const StripCase &c : cases) {
        // Names the case in a failure message, as all rows share the same expectation line.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(zoomStripAccepts(QString::fromUtf8(c.stripGroup), c.index, items, QString::fromUtf8(c.nodeId),
                      group(c.nodeGroup)),
            c.accepts);
    }
}

TEST(ZoomGroupRules, ACardTakesChildrenOfEveryOtherGroupAndNoneOfItsOwn)
{
    EXPECT_TRUE(zoomCardAccepts(u"b"_s, group("a")));
    EXPECT_FALSE(zoomCardAccepts(u"a"_s, group("a")));
    EXPECT_TRUE(zoomCardAccepts(u"a"_s, std::nullopt)) << "an ungrouped child counts as of another group";
    EXPECT_TRUE(zoomCardAccepts(QString(), group("a"))) << "the ungrouped card takes a grouped child";
    EXPECT_FALSE(zoomCardAccepts(QString(), std::nullopt)) << "and refuses an ungrouped one";
}

TEST(ZoomGroupRules, OnlyTheGroupTextIsTheBoardsPayload)
{
    EXPECT_EQ(zoomGroupPayload(u"group-1767225600000"_s), u"zoomgroup:group-1767225600000"_s);
    EXPECT_TRUE(isZoomGroupPayload(u"zoomgroup:g"_s));
    // The prefix alone counts, since it is what zoomGroupPayload() makes of an empty group id.
    EXPECT_TRUE(isZoomGroupPayload(u"zoomgroup:"_s));
    EXPECT_FALSE(isZoomGroupPayload(u"node-17"_s));
    EXPECT_FALSE(isZoomGroupPayload(u"break:new:30"_s));
    // The prefix has to be at the very start, so a leading space is enough to be refused.
    EXPECT_FALSE(isZoomGroupPayload(u" zoomgroup:g"_s));
}

TEST(ZoomGroupRules, GroupsComeInTheOrderOfTheirFirstChildThenTheWindowsNewOnes)
{
    // A null groupId leaves the node's group unset and an empty one sets it to an empty string, so
    // children 2 and 5 cover both forms of ungrouped.
    auto child = [](const char *id, const char *groupId) {
        Node node = testing::openTask(QString::fromUtf8(id), QDateTime::currentDateTime());
        if (groupId)
            node.groupId = QString::fromUtf8(groupId);
        return node;
    };
    const QList<Node> children {child("1", "b"), child("2", nullptr), child("3", "a"), child("4", "b"), child("5", "")};
    // Child 1 brings b and child 3 brings a; child 4 repeats b, and the two ungrouped children add
    // nothing.
    EXPECT_EQ(zoomGroupIds(children, {}), (QStringList {u"b"_s, u"a"_s}));
    // The window's list names a as well, but a keeps the place its child gave it and is not added
    // twice.
    EXPECT_EQ(zoomGroupIds(children, {u"new-2"_s, u"a"_s, u"new-1"_s}), (QStringList {u"b"_s, u"a"_s, u"new-2"_s, u"new-1"_s}));
    EXPECT_EQ(zoomGroupIds({}, {u"n"_s}), QStringList {u"n"_s});
}

TEST(ZoomGroupRules, TheRightColumnStartsAtHalfTheBoard)
{
    EXPECT_EQ(zoomBoardColumnAt(0, 800), 0);
    // Half of 800 is 400, so these two values lie just before the border and exactly on it.
    EXPECT_EQ(zoomBoardColumnAt(399.5, 800), 0);
    EXPECT_EQ(zoomBoardColumnAt(400, 800), 1);
    EXPECT_EQ(zoomBoardColumnAt(790, 800), 1);
}

// One pointer height and the index expected for it. The gapIndex has no effect while gapHere is
// false.
struct IndexCase {
    const char *name;
    double y;
    bool gapHere;
    qsizetype gapIndex;
    qsizetype index;
};

TEST(ZoomGroupRules, ACardDraggedBelowAnothersMiddleLandsAfterIt)
{
    // Cards at 100 (height 100, middle 150) and 216 (height 200, middle 316); with the gap of 120
    // before the second, that one stands at 216 + 136.
    const QList<ZoomCardBox> plain {{100, 100}, {216, 200}};
    // The same two cards as drawn while the gap is open: only the second has moved, by 120 and the
    // spacing of 16.
    const QList<ZoomCardBox> pushed {{100, 100}, {352, 200}};
    const IndexCase cases[] = {
        {"above every card", 20, false, 0, 0},
        {"exactly on the first card's middle", 150, false, 0, 0},
        {"just below it", 151, false, 0, 1},
        {"below the last middle", 317, false, 0, 2},
        {"far below", 5000, false, 0, 2},
    };
    for (const IndexCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(zoomBoardIndexAt(c.y, plain, c.gapHere, c.gapIndex, 120), c.index);
    }
    // With the gap before the second card, positions are judged as if it were not there.
    EXPECT_EQ(zoomBoardIndexAt(317, pushed, true, 1, 120), 2);
    // The second card is judged at 352 - 136 = 216, so its middle is 316 although it is drawn at
    // 452. A pointer exactly on the middle still counts as before the card.
    EXPECT_EQ(zoomBoardIndexAt(316, pushed, true, 1, 120), 1);
    // The first card stands before the gap and is not shifted, so its middle stays at 150.
    EXPECT_EQ(zoomBoardIndexAt(151, pushed, true, 1, 120), 1);
    EXPECT_EQ(zoomBoardIndexAt(200, {}, false, 0, 120), 0) << "an empty column takes the card at its top";
}

TEST(ZoomGroupRules, TrailingViewsGoToTheColumnWithFewerEntries)
{
    // The tie sends the first view left, and the count of 1 to 0 then sends the second right.
    EXPECT_EQ(zoomTrailingColumns(0, 0, 2), (QList<int> {0, 1})) << "ungrouped left, new-group box right";
    EXPECT_EQ(zoomTrailingColumns(2, 1, 2), (QList<int> {1, 0}));
    EXPECT_EQ(zoomTrailingColumns(1, 1, 1), QList<int> {0});
    // The right column grows to 1 and then 2, still below 3, so it takes both views.
    EXPECT_EQ(zoomTrailingColumns(3, 0, 2), (QList<int> {1, 1}));
}

// The board's drag against the saved columns of a state without a backend.
class ZoomBoardDrag : public ::testing::Test {
protected:
    ZoomBoardDrag()
    {
        setSharedPrefs(&prefs);
        // The board's constructor has already taken whatever AppState::of() gave; this ties it to
        // the fixture's own state.
        board.setState(state.get());
    }
    // Takes things apart against their dependence: the board lets go of the state, the state ends
    // while the preferences are still set, and the shared pointer is cleared before the store it
    // points to is destroyed as a member.
    ~ZoomBoardDrag() override
    {
        board.setState(nullptr);
        state.reset();
        setSharedPrefs(nullptr);
    }
    // Boxes of the placed cards of a column, each 100 high, 16 apart, from y 0.
    QVariantList boxes(int column) const
    {
        QVariantList list;
        double top = 0;
        for (qsizetype k = 0; k < board.placedIds(column).size(); ++k) {
            list << QVariant(QVariantList {top, 100.0});
            // The height of 100 plus the spacing of 16, so the tops are 0, 116, 232.
            top += 116;
        }
        return list;
    }
    // On a board 800 wide, x 100 lies in the left half and x 500 in the right.
    void track(int column, double y) { board.track(column == 0 ? 100 : 500, 800, y, boxes(0), boxes(1)); }

    QTemporaryDir dir;
    DeviceStore prefs {dir.filePath(u"prefs.json"_s)};
    AppMessenger messenger;
    std::unique_ptr<AppState> state = std::make_unique<AppState>(AppState::Services {.messenger = &messenger});
    ZoomGroupBoardModel board;
};

TEST_F(ZoomBoardDrag, GroupsWithoutASavedColumnFillTheShorterOne)
{
    board.setGroupIds({u"a"_s, u"b"_s, u"c"_s});
    EXPECT_EQ(board.leftIds(), (QStringList {u"a"_s, u"c"_s}));
    EXPECT_EQ(board.rightIds(), QStringList {u"b"_s});
    // The board is not told directly; it has to learn of the new columns through the state's
    // changed signal.
    QCoro::connect(state->moveZoomGroup(u"p"_s, {u"a"_s}, {u"b"_s, u"c"_s}), state.get(), [] {});
    // The state tells of its changes once per turn of the event loop.
    QCoreApplication::processEvents();
    EXPECT_EQ(board.leftIds(), QStringList {u"a"_s}) << "the saved columns rebuild the board";
    EXPECT_EQ(board.rightIds(), (QStringList {u"b"_s, u"c"_s}));
    // With 1 card left and 2 right, the first view goes left and makes a tie, and a tie goes left
    // again.
    EXPECT_EQ(board.trailingColumns(2), (QList<int> {0, 0}));
}

TEST_F(ZoomBoardDrag, HoveringWhereTheCardStandsShowsNoGapAndDropsNothing)
{
    board.setGroupIds({u"a"_s, u"b"_s, u"c"_s});
    QSignalSpy moves(&board, &ZoomGroupBoardModel::moveRequested);
    board.startDrag(u"a"_s, 180);
    EXPECT_EQ(board.draggedId(), u"a"_s);
    EXPECT_EQ(board.targetColumn(), -1);
    // Without a, the left column holds only c, whose middle is at 50. Height 10 lies above it and
    // gives index 0, the place a already has.
    track(0, 10);
    EXPECT_EQ(board.targetColumn(), 0);
    EXPECT_EQ(board.targetIndex(), 0);
    EXPECT_FALSE(board.previewShown());
    EXPECT_FALSE(board.drop());
    EXPECT_EQ(moves.count(), 0);
    EXPECT_EQ(board.draggedId(), QString());
    EXPECT_TRUE(state->groupColumns().isEmpty()) << "nothing saved";
}

TEST_F(ZoomBoardDrag, ADropInTheOtherColumnHandsOverBothColumns)
{
    board.setGroupIds({u"a"_s, u"b"_s, u"c"_s});
    QSignalSpy moves(&board, &ZoomGroupBoardModel::moveRequested);
    board.startDrag(u"c"_s, 180);
    EXPECT_DOUBLE_EQ(board.gapHeight(), 180);
    // The right column holds only b, so any height below its middle of 50 gives index 1, the end
    // of the column.
    track(1, 5000);
    EXPECT_EQ(board.targetColumn(), 1);
    EXPECT_EQ(board.targetIndex(), 1) << "below the last card, never below the views under the cards";
    EXPECT_TRUE(board.previewShown());
    board.leave();
    EXPECT_FALSE(board.previewShown()) << "leaving the board closes the gap";
    EXPECT_EQ(board.draggedId(), u"c"_s) << "the card stays dimmed until the drag ends";
    // leave() cleared the target, so the card has to be tracked again; without a target drop()
    // would return false and emit nothing.
    track(1, 5000);
    EXPECT_TRUE(board.drop());
    ASSERT_EQ(moves.count(), 1);
    EXPECT_EQ(moves[0][0].toStringList(), QStringList {u"a"_s});
    EXPECT_EQ(moves[0][1].toStringList(), (QStringList {u"b"_s, u"c"_s}));
}

TEST_F(ZoomBoardDrag, TheOnlyRightCardMovedLeftLeavesAnEmptyRightColumn)
{
    board.setGroupIds({u"a"_s, u"b"_s});
    QSignalSpy moves(&board, &ZoomGroupBoardModel::moveRequested);
    board.startDrag(u"b"_s, -1);
    EXPECT_DOUBLE_EQ(board.gapHeight(), 120) << "a card without a box opens a gap of 120";
    // Height 0 is above the middle of a, so b lands at index 0, before a.
    track(0, 0);
    EXPECT_TRUE(board.drop());
    ASSERT_EQ(moves.count(), 1);
    EXPECT_EQ(moves[0][0].toStringList(), (QStringList {u"b"_s, u"a"_s}));
    EXPECT_EQ(moves[0][1].toStringList(), QStringList());
}

TEST_F(ZoomBoardDrag, ADragEndedOutsideTheBoardMovesNothing)
{
    board.setGroupIds({u"a"_s, u"b"_s});
    QSignalSpy moves(&board, &ZoomGroupBoardModel::moveRequested);
    board.startDrag(u"a"_s, 100);
    // This target would have moved a before b in the right column, so there is a real change for
    // leave() to discard.
    track(1, 0);
    board.leave();
    // endDrag() clears the dragged id that leave() keeps, and it emits no moveRequested.
    board.endDrag();
    EXPECT_EQ(board.draggedId(), QString());
    EXPECT_EQ(moves.count(), 0);
}

} // namespace
} // namespace kirt
