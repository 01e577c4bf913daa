/*
 * Checks the ordering rules for a node's children on small hand-made lists. The two shape
 * overloads turn blocks and rows into short text, so one expected string such as "A:a,b|:x" shows
 * grouping, order and dropped blocks together. Tables of named cases drive the drag, placement and
 * column-split rules through one test body each. The other tests cover reading the order, the
 * saved group order, moves between columns and the round trip from a move through the written
 * layout back to blocks.
 */
#include "functions/subnode_order.h"

#include "testing/case_name.h"
#include "testing/node_fixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using kirt::testing::CaseName;
using kirt::testing::childTask;
using kirt::testing::localAt;

namespace kirt {
namespace {

// Children share this creation time unless a test changes it, so sortOrder decides and equal
// values are real ties.
const QDateTime kNow = localAt(2026, 5, 13, 10, 0);

// An empty group leaves groupId without a value instead of storing an empty text.
Node child(const QString &id, const QString &group, double sortOrder)
{
    Node node = childTask(id, u"parent"_s, kNow);
    if (!group.isEmpty())
        node.groupId = group;
    node.sortOrder = sortOrder;
    return node;
}

// Blocks written as "group:id,id|:id" (an empty group name is the ungrouped block).
QString shape(const QList<SubnodeBlock> &blocks)
{
    QStringList parts;
    for (const SubnodeBlock &block : blocks) {
        QStringList ids;
        for (const Node &node : block.nodes)
            ids.append(node.id);
        // A block without children would still show as "B:", so an expected text without it also
        // proves that the emptied block was dropped.
        parts.append(block.groupId + u':' + ids.join(u','));
    }
    return parts.join(u'|');
}

// Rows written as "[group]" for a header and "id" for a child.
QStringList shape(const QList<SubnodeListRow> &rows)
{
    QStringList out;
    // A child row prints only its id, so the group it carries has to be checked separately.
    for (const SubnodeListRow &row : rows)
        out.append(row.node ? row.node->id : u'[' + row.groupId + u']');
    return out;
}

// a, b in group A; c in group B; x, y without group.
QList<Node> mixedChildren()
{
    // In sortOrder this reads x 0, a 1, c 3, b 4, y 5. The ungrouped x comes first of all, yet its
    // block must go last, and b must join a although c stands between them.
    return {child(u"y"_s, {}, 5), child(u"c"_s, u"B"_s, 3), child(u"a"_s, u"A"_s, 1), child(u"x"_s, {}, 0),
        child(u"b"_s, u"A"_s, 4)};
}

TEST(SubnodeOrder, BoardOrderBySortOrderThenCreation)
{
    Node a = child(u"a"_s, {}, 1);
    Node b = child(u"b"_s, {}, 1);
    b.createdAt = kNow.addSecs(1);
    EXPECT_LT(compareBoardOrder(a, b), 0);
    EXPECT_GT(compareBoardOrder(b, a), 0);
    EXPECT_EQ(compareBoardOrder(a, a), 0);
    // A smaller sortOrder wins over an earlier creation time. The difference is only 0.5, so a
    // comparison that cut it to an int would see a tie and let creation time decide wrongly.
    b.sortOrder = 0.5;
    EXPECT_GT(compareBoardOrder(a, b), 0);
    EXPECT_EQ(shape(subnodeBlocks({a, child(u"c"_s, {}, 1)})), u":a,c") << "equal order and creation keep their order";
}

TEST(SubnodeOrder, BlocksFollowTheFirstChildOfEachGroupWithUngroupedLast)
{
    EXPECT_EQ(shape(subnodeBlocks(mixedChildren())), u"A:a,b|B:c|:x,y");
    // No children means no blocks at all, not one empty ungrouped block.
    EXPECT_TRUE(subnodeBlocks({}).isEmpty());
}

TEST(SubnodeOrder, OpenChildrenFirstInEachBlock)
{
    QList<Node> children
        = {child(u"d1"_s, u"A"_s, 0), child(u"o1"_s, u"A"_s, 1), child(u"x"_s, u"A"_s, 2), child(u"o2"_s, {}, 3)};
    children[0].status = u"done"_s;
    children[2].status = u"dropped"_s;
    // Only "done" sends a child back: the dropped x stays among the open ones. d1 has the lowest
    // sortOrder but goes behind o1 and x, which keep their order.
    EXPECT_EQ(shape(openFirstSubnodeBlocks(subnodeBlocks(children))), u"A:o1,x,d1|:o2");
}

TEST(SubnodeOrder, HeadersOnlyOnceAGroupIsNamed)
{
    const auto ungrouped = subnodeBlocks({child(u"a"_s, {}, 0), child(u"b"_s, {}, 1)});
    EXPECT_FALSE(subnodeListHasHeaders(ungrouped));
    // Without headers a row's index equals the child's index in the single block.
    EXPECT_EQ(shape(subnodeListRows(ungrouped)), QStringList({u"a"_s, u"b"_s}));

    const auto grouped = subnodeBlocks(mixedChildren());
    EXPECT_TRUE(subnodeListHasHeaders(grouped));
    // The ungrouped block gets a header too, printed as "[]", as soon as a named block exists.
    EXPECT_EQ(shape(subnodeListRows(grouped)),
        QStringList({u"[A]"_s, u"a"_s, u"b"_s, u"[B]"_s, u"c"_s, u"[]"_s, u"x"_s, u"y"_s}));
    // Row 6 is x, whose own groupId has no value; the row holds the empty name of its block
    // instead.
    EXPECT_EQ(subnodeListRows(grouped)[6].groupId, u"") << "rows carry their block's group";
    EXPECT_EQ(subnodeListRows(grouped)[2].groupId, u"A");
}

// One drag over the eight rows of mixedChildren. from counts headers as well as children; blocks
// is the expected shape.
struct MoveCase {
    const char *name;
    qsizetype from;
    qsizetype to;
    QString blocks;
};

class MoveInSubnodeList : public ::testing::TestWithParam<MoveCase> { };

// Rows: 0 [A], 1 a, 2 b, 3 [B], 4 c, 5 [], 6 x, 7 y.
TEST_P(MoveInSubnodeList, RowJoinsTheBlockAboveIt)
{
    const auto blocks = subnodeBlocks(mixedChildren());
    EXPECT_EQ(shape(moveInSubnodeList(blocks, GetParam().from, GetParam().to)), GetParam().blocks);
}

// Dragging b from 2 to 3 leaves [A], a, [B], c and so on; position 3 is just below [B], so b lands
// before c. Dragging c from 4 to 7 puts it behind y and leaves B empty, so B disappears.
INSTANTIATE_TEST_SUITE_P(SubnodeOrder, MoveInSubnodeList,
    ::testing::Values(MoveCase {"AHeaderDoesNotMove", 3, 0, u"A:a,b|B:c|:x,y"_s},
        MoveCase {"AnIndexPastTheEndChangesNothing", 8, 0, u"A:a,b|B:c|:x,y"_s},
        MoveCase {"ANegativeIndexChangesNothing", -1, 0, u"A:a,b|B:c|:x,y"_s},
        MoveCase {"DownInsideItsBlock", 1, 2, u"A:b,a|B:c|:x,y"_s},
        MoveCase {"IntoTheNextGroup", 2, 3, u"A:a|B:b,c|:x,y"_s},
        MoveCase {"AboveTheFirstHeaderJoinsTheFirstBlock", 6, 0, u"A:x,a,b|B:c|:y"_s},
        MoveCase {"EmptyingABlockDropsIt", 4, 7, u"A:a,b|:x,y,c"_s},
        MoveCase {"ATargetPastTheEndIsClamped", 1, 99, u"A:b|B:c|:x,y,a"_s}),
    CaseName());

TEST(SubnodeOrder, MoveWithoutHeadersStaysInTheOneBlock)
{
    const auto blocks = subnodeBlocks({child(u"a"_s, {}, 0), child(u"b"_s, {}, 1), child(u"c"_s, {}, 2)});
    // Without a the list is b, c, so position 2 is its end.
    EXPECT_EQ(shape(moveInSubnodeList(blocks, 0, 2)), u":b,c,a");
    EXPECT_TRUE(moveInSubnodeList({}, 0, 0).isEmpty());
}

// A target without a value means the ungrouped block, and an index without a value means the end
// of the block.
struct PlaceCase {
    const char *name;
    QString nodeId;
    std::optional<QString> target;
    std::optional<qsizetype> index;
    QString blocks;
};

class PlaceSubnode : public ::testing::TestWithParam<PlaceCase> { };

TEST_P(PlaceSubnode, MovesOneChildIntoAGroup)
{
    // A: a, b, c, d; B: e; ungrouped: x.
    const QList<Node> children = {child(u"a"_s, u"A"_s, 0), child(u"b"_s, u"A"_s, 1), child(u"c"_s, u"A"_s, 2),
        child(u"d"_s, u"A"_s, 3), child(u"e"_s, u"B"_s, 4), child(u"x"_s, {}, 5)};
    EXPECT_EQ(shape(placeSubnode(children, GetParam().nodeId, GetParam().target, GetParam().index)), GetParam().blocks);
}

// Within its own group the index counts the list before the child is taken out. Moving b to 3 in
// a,b,c,d means the gap before d; removing b shifts that gap to 2 and gives a,c,b,d. Moving d to 1
// needs no shift because d comes from behind the gap.
INSTANTIATE_TEST_SUITE_P(SubnodeOrder, PlaceSubnode,
    ::testing::Values(
        PlaceCase {"LaterInItsOwnGroupTheIndexCountsTheOldList", u"b"_s, u"A"_s, 3, u"A:a,c,b,d|B:e|:x"_s},
        PlaceCase {"ToTheFrontOfItsOwnGroup", u"b"_s, u"A"_s, 0, u"A:b,a,c,d|B:e|:x"_s},
        PlaceCase {"EarlierInItsOwnGroup", u"d"_s, u"A"_s, 1, u"A:a,d,b,c|B:e|:x"_s},
        PlaceCase {"ToTheEndOfAnotherGroup", u"a"_s, u"B"_s, std::nullopt, u"A:b,c,d|B:e,a|:x"_s},
        PlaceCase {"IntoAnotherGroupAtAnIndex", u"a"_s, u"B"_s, 0, u"A:b,c,d|B:a,e|:x"_s},
        PlaceCase {"AnIndexPastTheEndIsClamped", u"a"_s, u"B"_s, 40, u"A:b,c,d|B:e,a|:x"_s},
        PlaceCase {"ANewGroupGoesBeforeTheUngroupedBlock", u"a"_s, u"C"_s, std::nullopt, u"A:b,c,d|B:e|C:a|:x"_s},
        PlaceCase {"OutOfAnyGroup", u"e"_s, std::nullopt, 0, u"A:a,b,c,d|:e,x"_s},
        PlaceCase {"TheEmptyGroupIdMeansNoGroup", u"e"_s, u""_s, std::nullopt, u"A:a,b,c,d|:x,e"_s},
        PlaceCase {"AnUnknownChildChangesNothing", u"zz"_s, u"B"_s, 0, u"A:a,b,c,d|B:e|:x"_s}),
    CaseName());

TEST(SubnodeOrder, PlacingCreatesTheMissingBlocks)
{
    const QList<Node> grouped = {child(u"a"_s, u"A"_s, 0), child(u"b"_s, u"A"_s, 1)};
    EXPECT_EQ(shape(placeSubnode(grouped, u"a"_s, std::nullopt, std::nullopt)), u"A:b|:a");
    EXPECT_EQ(shape(placeSubnode(grouped, u"a"_s, u"N"_s, std::nullopt)), u"A:b|N:a")
        << "without an ungrouped block a new group goes last";
    // Taking a out empties group A for a moment, but the group must still be there to receive it,
    // and index 5 is cut to the end.
    EXPECT_EQ(shape(placeSubnode({child(u"a"_s, u"A"_s, 0)}, u"a"_s, u"A"_s, 5)), u"A:a")
        << "the only child of a group stays in it";
}

TEST(SubnodeOrder, GroupsInTheSavedOrderThenTheRestThenUngrouped)
{
    const QList<Node> children
        = {child(u"a"_s, u"A"_s, 0), child(u"b"_s, u"B"_s, 1), child(u"x"_s, {}, 2), child(u"c"_s, u"C"_s, 3)};
    const auto blocks = subnodeBlocks(children);
    EXPECT_EQ(shape(orderSubnodeGroups(blocks, {u"C"_s, u"A"_s})), u"C:c|A:a|B:b|:x");
    // A saved name without a block is skipped, and the groups not named follow in their former
    // order.
    EXPECT_EQ(shape(orderSubnodeGroups(blocks, {u"gone"_s, u"B"_s})), u"B:b|A:a|C:c|:x");
    EXPECT_EQ(shape(orderSubnodeGroups(blocks, {u"B"_s, u"B"_s, u""_s})), u"B:b|A:a|C:c|:x")
        << "a name given twice or the empty name never repeats a block";
}

TEST(SubnodeOrder, LayoutWritesGroupOrderAndTime)
{
    const QDateTime later = kNow.addSecs(3600);
    // The children carry groups that differ from their blocks, the ungrouped block stands first
    // and one block is empty, so the result must come from the blocks and not from the children's
    // old values.
    QList<SubnodeBlock> blocks
        = {{u""_s, {child(u"x"_s, u"old"_s, 9)}}, {u"A"_s, {child(u"a1"_s, {}, 4), child(u"a2"_s, u"A"_s, 3)}},
            {u"empty"_s, {}}, {u"B"_s, {child(u"b1"_s, u"A"_s, 0), child(u"b2"_s, u"B"_s, 0)}}};
    const QList<Node> laid = layoutSubnodeBlocks(blocks, later);
    QStringList ids;
    QList<double> orders;
    for (const Node &node : laid) {
        ids.append(node.id);
        orders.append(node.sortOrder);
        EXPECT_EQ(node.updatedAt, later);
        EXPECT_EQ(node.title, node.id) << "everything else is kept";
    }
    EXPECT_EQ(ids, QStringList({u"a1"_s, u"a2"_s, u"b1"_s, u"b2"_s, u"x"_s}));
    // The empty block uses up no number: A starts at 0, B at 1000 and the ungrouped block at 2000.
    EXPECT_EQ(orders, QList<double>({0, 1, 1000, 1001, 2000}));
    EXPECT_EQ(laid[0].groupId, u"A");
    EXPECT_EQ(laid[2].groupId, u"B");
    // Leaving a group removes the value, so the old group name does not linger in the child.
    EXPECT_FALSE(laid[4].groupId.has_value());
    EXPECT_EQ(blocks[0].nodes[0].sortOrder, 9) << "the blocks given are not changed";
}

TEST(SubnodeOrder, DraggedRowRoundTripsThroughTheLayout)
{
    // Row 6 is x, and position 3 without it lies between b and [B], so x ends group A. The layout
    // then writes a 0, b 1, x 2, c 1000, y 2000, and reading these back must give the same blocks.
    const auto moved = moveInSubnodeList(subnodeBlocks(mixedChildren()), 6, 3);
    const auto again = subnodeBlocks(layoutSubnodeBlocks(moved, kNow));
    EXPECT_EQ(shape(again), u"A:a,b,x|B:c|:y");
}

struct SplitCase {
    const char *name;
    QStringList names;
    QJsonObject saved;
    GroupColumns columns;
};

class SplitGroupColumns : public ::testing::TestWithParam<SplitCase> { };

TEST_P(SplitGroupColumns, SavedColumnOrShorterColumn)
{
    EXPECT_EQ(splitGroupColumns(GetParam().names, GetParam().saved), GetParam().columns);
}

// New names go 1 left on the 0-0 tie, 2 right, 3 left on the 1-1 tie, and so on. In the last case
// only a has a valid column, the right one; b then goes left as the shorter side, and c goes left
// on the tie.
INSTANTIATE_TEST_SUITE_P(SubnodeOrder, SplitGroupColumns,
    ::testing::Values(SplitCase {"NewNamesAlternateLeftFirst", {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}, {},
                          {QStringList {u"1"_s, u"3"_s, u"5"_s}, QStringList {u"2"_s, u"4"_s}}},
        SplitCase {"SavedColumnsAreKept", {u"a"_s, u"b"_s, u"c"_s}, {{u"a"_s, 1}, {u"b"_s, 1}, {u"c"_s, 1}},
            {QStringList {}, QStringList {u"a"_s, u"b"_s, u"c"_s}}},
        SplitCase {"ANewNameFillsTheShorterColumn", {u"a"_s, u"b"_s, u"new"_s}, {{u"a"_s, 0}, {u"b"_s, 0}},
            {QStringList {u"a"_s, u"b"_s}, QStringList {u"new"_s}}},
        SplitCase {"AColumnValueOf2OrATextCountsAsAbsent", {u"a"_s, u"b"_s, u"c"_s},
            {{u"a"_s, 1}, {u"b"_s, 2}, {u"c"_s, u"1"_s}}, {QStringList {u"b"_s, u"c"_s}, QStringList {u"a"_s}}}),
    CaseName());

TEST(SubnodeOrder, MoveGroupBetweenColumns)
{
    const GroupColumns layout = {QStringList {u"a"_s, u"b"_s}, QStringList {u"c"_s}};
    EXPECT_EQ(moveGroupInColumns(layout, u"a"_s, 1, 0), GroupColumns({QStringList {u"b"_s}, {u"a"_s, u"c"_s}}));
    EXPECT_EQ(moveGroupInColumns(layout, u"a"_s, 0, 9), GroupColumns({QStringList {u"b"_s, u"a"_s}, {u"c"_s}}));
    // A negative index means the front, and the emptied right column stays as an empty list.
    EXPECT_EQ(moveGroupInColumns(layout, u"c"_s, 0, -3),
        GroupColumns({QStringList {u"c"_s, u"a"_s, u"b"_s}, QStringList {}}));
    // A name that is in neither column yet is simply inserted.
    EXPECT_EQ(
        moveGroupInColumns(layout, u"new"_s, 7, 1), GroupColumns({QStringList {u"a"_s, u"b"_s}, {u"c"_s, u"new"_s}}))
        << "a column beyond the right one is the right one";

    // b already stands at index 1 of the left column, so this move changes nothing.
    EXPECT_TRUE(sameGroupColumns(layout, moveGroupInColumns(layout, u"b"_s, 0, 1)));
    EXPECT_FALSE(sameGroupColumns(layout, moveGroupInColumns(layout, u"b"_s, 0, 0)));
    // The same names split differently are a different layout.
    EXPECT_FALSE(sameGroupColumns(layout, {QStringList {u"a"_s}, QStringList {u"b"_s, u"c"_s}}));
}

} // namespace
} // namespace kirt
