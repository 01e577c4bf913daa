/*
 * Checks the board's geometry and its grid model as plain numbers, with no window. Named case
 * tables drive the sizing, placement, empty-state and reveal functions, and placement is also
 * compared with a brute-force search. The closing tests give a detached BoardGridModel a grid
 * size, an input and a viewport and count its rows: tileCount() covers the tiles laid out,
 * rowCount() just those near the viewport.
 */
#include "components/board/board_grid_model.h"
#include "components/board/board_layout.h"


#include <gtest/gtest.h>

#include <random>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

struct MetricsCase {
    // Ends up in the test's name through the lambda at the end of the table, so it may hold only
    // ASCII letters, digits and underscores and must be unique within its table. The other case
    // tables do the same.
    const char *name;
    bool compact;
    double height;
    int rows;
    double rowHeight;
    double columnWidth;
    double gap;
    // Expected separately from compact because density follows from the row height alone: compact
    // at a height of 1200 has rows of 130, which is not below 115, and so is not dense.
    bool dense;
};

class BoardMetricsCases : public ::testing::TestWithParam<MetricsCase> {};

TEST_P(BoardMetricsCases, RowsAndSizesFollowTheDensityAndHeight)
{
    const MetricsCase c = GetParam();
    const BoardMetrics m = boardMetricsFor(c.compact, c.height);
    EXPECT_EQ(m.rows, c.rows);
    EXPECT_DOUBLE_EQ(m.rowHeight, c.rowHeight);
    EXPECT_DOUBLE_EQ(m.columnWidth, c.columnWidth);
    EXPECT_DOUBLE_EQ(m.gap, c.gap);
    EXPECT_EQ(m.isDense(), c.dense);
}

// Row height is what is left after the gaps, shared among the rows, then clamped. Normal at 700:
// (700 - 4 × 12) / 5 = 130.4; at 500 the share is 90.4 and rises to 115; at 1200 it is 230.4 and
// drops to 160. Compact at 700: (700 - 5 × 8) / 6 = 110; at 1200 with eight rows 143 drops to 130;
// at 300 with six rows 43.3 rises to 96.
INSTANTIATE_TEST_SUITE_P(Board, BoardMetricsCases, ::testing::Values(
    MetricsCase {"NormalFits", false, 700, 5, 130.4, 230, 12, false},
    MetricsCase {"NormalShortIsClampedUp", false, 500, 5, 115, 230, 12, false},
    MetricsCase {"NormalTallIsClampedDown", false, 1200, 5, 160, 230, 12, false},
    MetricsCase {"CompactTakesAtLeastSixRowsAndIsDense", true, 700, 6, 110, 190, 8, true},
    MetricsCase {"CompactTakesAtMostEightRows", true, 1200, 8, 130, 190, 8, false},
    MetricsCase {"CompactVeryShortIsClampedUp", true, 300, 6, 96, 190, 8, true}),
    [](const auto &info) { return std::string(info.param.name); });

// Short and long spellings of a lane have to give the same span. An empty lane, as a node without
// a known effort might have, takes the smallest tile instead of failing.
TEST(BoardLanes, SpanBySizeOfEffort)
{
    EXPECT_EQ(tileSpanForLane(u"l"_s), (TileSpan {4, 2}));
    EXPECT_EQ(tileSpanForLane(u"large"_s), (TileSpan {4, 2}));
    EXPECT_EQ(tileSpanForLane(u"m"_s), (TileSpan {2, 2}));
    EXPECT_EQ(tileSpanForLane(u"medium"_s), (TileSpan {2, 2}));
    EXPECT_EQ(tileSpanForLane(u"s"_s), (TileSpan {2, 1}));
    EXPECT_EQ(tileSpanForLane(u"small"_s), (TileSpan {2, 1}));
    EXPECT_EQ(tileSpanForLane(u"xs"_s), (TileSpan {1, 1}));
    EXPECT_EQ(tileSpanForLane(QString()), (TileSpan {1, 1}));
}

// A cell rectangle: column, row, columns and rows spanned.
struct Cell {
    int column;
    int row;
    int columns;
    int rows;
};

// The cells stand in the order of the lanes, one for each, because placeBoardTiles returns its
// rectangles in input order. usedColumns counts up to the right edge of the furthest tile, not the
// number of tiles.
struct PlacementCase {
    const char *name;
    QStringList lanes;
    QList<Cell> cells;
    int usedColumns;
};

class BoardPlacementCases : public ::testing::TestWithParam<PlacementCase> {};

// With five rows of 100 and columns of 200, gaps of 10: positions read as cells.
TEST_P(BoardPlacementCases, ColumnMajorFirstFit)
{
    const PlacementCase c = GetParam();
    const BoardMetrics metrics {5, 200, 100, 10};
    QList<TileSpan> spans;
    for (const QString &lane : c.lanes)
        spans << tileSpanForLane(lane);
    const BoardPlacement placement = placeBoardTiles(spans, metrics);
    // Stops the test when the counts differ, since the loop below indexes both lists by the same
    // number.
    ASSERT_EQ(placement.rects.size(), c.cells.size());
    for (int i = 0; i < c.cells.size(); ++i) {
        const Cell &cell = c.cells[i];
        // A step is a cell plus its gap, 210 across and 110 down, and a span swallows the gaps
        // inside it. A large tile of 4 × 2 cells is therefore 4 × 200 + 3 × 10 = 830 wide and 2 ×
        // 100 + 10 = 210 high.
        EXPECT_EQ(placement.rects[i], QRectF(cell.column * 210, cell.row * 110, cell.columns * 200 + (cell.columns - 1) * 10,
                                             cell.rows * 100 + (cell.rows - 1) * 10))
            << "tile " << i;
    }
    EXPECT_EQ(placement.usedColumns, c.usedColumns);
}

// In the last case two mediums fill rows 0 to 3 of columns 0 and 1, and the extra small takes row
// 4 of column 0. The small needs two free cells side by side, finds them in row 4 from column 1,
// and so ends in column 2, which makes three used columns. In the case before it, five smalls
// close columns 0 and 1, so the next tile starts at column 2, row 0.
INSTANTIATE_TEST_SUITE_P(Board, BoardPlacementCases, ::testing::Values(
    PlacementCase {"Empty", {}, {}, 0},
    PlacementCase {"LargeMediumSmallExtraSmall", {u"l"_s, u"m"_s, u"s"_s, u"xs"_s},
                   {{0, 0, 4, 2}, {0, 2, 2, 2}, {0, 4, 2, 1}, {2, 2, 1, 1}}, 4},
    PlacementCase {"SecondLargeGoesBelowTheFirst", {u"l"_s, u"l"_s}, {{0, 0, 4, 2}, {0, 2, 4, 2}}, 4},
    PlacementCase {"ThirdLargeOpensANewColumn", {u"l"_s, u"l"_s, u"l"_s}, {{0, 0, 4, 2}, {0, 2, 4, 2}, {4, 0, 4, 2}}, 8},
    PlacementCase {"ExtraSmallFillAColumnTopDown", {u"xs"_s, u"xs"_s, u"xs"_s, u"xs"_s, u"xs"_s, u"xs"_s},
                   {{0, 0, 1, 1}, {0, 1, 1, 1}, {0, 2, 1, 1}, {0, 3, 1, 1}, {0, 4, 1, 1}, {1, 0, 1, 1}}, 2},
    PlacementCase {"EarlierColumnWinsOverEarlierRow", {u"s"_s, u"s"_s, u"s"_s, u"s"_s, u"s"_s, u"xs"_s, u"m"_s},
                   {{0, 0, 2, 1}, {0, 1, 2, 1}, {0, 2, 2, 1}, {0, 3, 2, 1}, {0, 4, 2, 1}, {2, 0, 1, 1}, {2, 1, 2, 2}}, 4},
    PlacementCase {"SmallFillsTheGapBesideAMedium", {u"m"_s, u"m"_s, u"xs"_s, u"s"_s},
                   {{0, 0, 2, 2}, {0, 2, 2, 2}, {0, 4, 1, 1}, {1, 4, 2, 1}}, 3}),
    [](const auto &info) { return std::string(info.param.name); });

// The placement skips columns a span can no longer use; a plain search from the first column
// on every tile must find the same places for any mix of spans.
TEST(BoardPlacement, MatchesAPlainFirstFitSearch)
{
    // The fixed seed gives the same 600 spans on each run, and the plain remainder avoids the
    // standard distributions, whose results differ between libraries. A failure can so be repeated
    // anywhere.
    std::mt19937 random(7);
    const QList<TileSpan> shapes = {{1, 1}, {2, 1}, {2, 2}, {4, 2}};
    QList<TileSpan> spans;
    for (int i = 0; i < 600; ++i)
        spans << shapes[int(random() % 4)];
    const BoardMetrics metrics {5, 200, 100, 10};
    const BoardPlacement placement = placeBoardTiles(spans, metrics);

    // One list of flags per row, grown on demand. A cell beyond the end of its row's list counts
    // as free, which lets the board stay unbounded to the right.
    std::vector<std::vector<bool>> taken(5);
    for (int i = 0; i < spans.size(); ++i) {
        const TileSpan span = spans[i];
        const auto isFree = [&](int row, int column) {
            for (int r = row; r < row + span.rows; ++r)
                for (int c = column; c < column + span.columns; ++c)
                    if (c < int(taken[r].size()) && taken[r][c])
                        return false;
            return true;
        };
        // Columns form the outer loop, which is what makes an earlier column win over an earlier
        // row. The search has no upper bound but ends, since every column past the longest list is
        // free and no shape is taller than the five rows.
        const auto [column, row] = [&] {
            for (int c = 0;; ++c)
                for (int r = 0; r + span.rows <= 5; ++r)
                    if (isFree(r, c))
                        return std::pair(c, r);
        }();
        for (int r = row; r < row + span.rows; ++r) {
            // Takes the larger of both sizes, because a tile that fills a gap further left would
            // otherwise cut off flags already set to its right.
            taken[r].resize(std::max<size_t>(taken[r].size(), column + span.columns));
            for (int c = column; c < column + span.columns; ++c)
                taken[r][c] = true;
        }
        // Comparing tile by tile and stopping at the first difference matters here: one misplaced
        // tile shifts those after it, and later messages would only hide the cause.
        ASSERT_EQ(placement.rects[i].topLeft(), QPointF(column * 210, row * 110)) << "tile " << i;
    }
}

BoardEntry entryOf(const QString &id, const QString &lane) { return BoardEntry {id, lane}; }

TEST(BoardGridLayout, ANodeListedTwiceKeepsItsFirstPlace)
{
    const BoardMetrics metrics {5, 200, 100, 10};
    // The second "a" is large on purpose. Were it placed, it would start below the other two and
    // stretch the board to four columns; usedColumns staying at 2 shows that it takes no room at
    // all.
    const BoardGridLayout layout = layoutBoardGrid({entryOf(u"a"_s, u"s"_s), entryOf(u"b"_s, u"xs"_s), entryOf(u"a"_s, u"l"_s)}, metrics);
    ASSERT_EQ(layout.tiles.size(), 2);
    EXPECT_EQ(layout.tiles[0].entryIndex, 0);
    EXPECT_EQ(layout.tiles[0].rect, QRectF(0, 0, 410, 100));
    EXPECT_EQ(layout.tiles[1].entryIndex, 1);
    // The map leads from a node's id to its index in tiles, not to its index in the input.
    EXPECT_EQ(layout.tileOfNode, (QHash<QString, int> {{u"a"_s, 0}, {u"b"_s, 1}}));
    EXPECT_EQ(layout.usedColumns, 2);
}

TEST(BoardGridLayout, CapacityCellsComeFromOpenNodesThatFitToday)
{
    const BoardMetrics metrics {5, 200, 100, 10};
    BoardEntry fits = entryOf(u"a"_s, u"m"_s);
    fits.fitsToday = true;
    BoardEntry other = entryOf(u"b"_s, u"xs"_s);
    BoardEntry doneFits = entryOf(u"c"_s, u"xs"_s);
    doneFits.fitsToday = true;
    doneFits.open = false;
    const BoardGridLayout layout = layoutBoardGrid({fits, other, doneFits}, metrics);
    // The medium tile covers 2 × 2 cells and gives four keys. The tile that does not fit today and
    // the one that fits but is no longer open add none, so both conditions have to hold.
    EXPECT_EQ(layout.capacityCells, (QStringList {u"0|0"_s, u"0|1"_s, u"1|0"_s, u"1|1"_s}));
    EXPECT_TRUE(layoutBoardGrid({other}, metrics).capacityCells.isEmpty());
}

struct StateCase {
    const char *name;
    bool loading;
    bool hasNodes;
    bool inProgressOnly;
    bool filters;
    const char *state;
    const char *button;
};

class BoardStateCases : public ::testing::TestWithParam<StateCase> {};

TEST_P(BoardStateCases, LoadingThenTilesThenTheFirstEmptyStateThatApplies)
{
    const StateCase c = GetParam();
    BoardInput input;
    input.loading = c.loading;
    input.inProgressOnly = c.inProgressOnly;
    input.hasBoardFilters = c.filters;
    if (c.hasNodes)
        input.ranked << entryOf(u"a"_s, u"xs"_s);
    const QString state = boardGridState(input);
    EXPECT_EQ(state, QString::fromLatin1(c.state));
    EXPECT_EQ(boardStateLook(state, false, false, Qt::blue).button, QString::fromLatin1(c.button));
}

// The order of precedence is loading, tiles, in-progress filter, other filters, plain empty. The
// second row sets both filters and still expects the grid, because filters matter only once no
// node is left.
INSTANTIATE_TEST_SUITE_P(Board, BoardStateCases, ::testing::Values(
    StateCase {"LoadingEvenWithNodes", true, true, false, false, "loading", ""},
    StateCase {"Nodes", false, true, true, true, "grid", ""},
    StateCase {"InProgressFilterWinsOverNoMatch", false, false, true, true, "inProgressEmpty", "clearFilter"},
    StateCase {"SearchWithoutMatch", false, false, false, true, "noMatches", ""},
    StateCase {"NoFilterOffersCreate", false, false, false, false, "empty", "create"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(BoardStateLook, CreateTextIsDarkOnlyForGrayscaleInDarkMode)
{
    EXPECT_EQ(boardStateLook(u"empty"_s, true, true, Qt::gray).createTextColor, QColor(0x1B2325));
    EXPECT_EQ(boardStateLook(u"empty"_s, true, false, Qt::gray).createTextColor, QColor(Qt::white));
    EXPECT_EQ(boardStateLook(u"empty"_s, false, true, Qt::gray).createTextColor, QColor(Qt::white));
    // Alpha is compared with a tolerance because QColor keeps its channels as 16-bit integers, so
    // 0.16 does not come back exactly.
    EXPECT_NEAR(boardStateLook(u"empty"_s, true, false, Qt::gray).circleColor.alphaF(), 0.16, 0.001);
    EXPECT_NEAR(boardStateLook(u"empty"_s, false, false, Qt::gray).circleColor.alphaF(), 0.10, 0.001);
}

TEST(BoardCanvas, FillsTheViewOrGrowsPastTheLastColumn)
{
    // Five rows of 130.4 and four gaps of 12 need 700 px. That is more than the 668 available in
    // the first two checks, so the canvas takes the height of its rows; with 800 available it
    // fills the 800.
    const BoardMetrics metrics {5, 230, 130.4, 12};
    // 1040 wide less the insets leaves 1000; 4 columns take 4 × 230 + 3 × 12 = 956.
    EXPECT_EQ(boardCanvasSize(4, metrics, 1040, 668), QSizeF(1000, 700));
    // 5 columns take 1198, more than 1000: 24 px follow the last column.
    EXPECT_EQ(boardCanvasSize(5, metrics, 1040, 668), QSizeF(1222, 700));
    EXPECT_EQ(boardCanvasSize(0, metrics, 1040, 800), QSizeF(1000, 800));
    EXPECT_DOUBLE_EQ(boardAvailableHeight(732), 700);
    // Taking both vertical insets off 30 would give -2, so a height this small is returned
    // unchanged.
    EXPECT_DOUBLE_EQ(boardAvailableHeight(30), 30);
}

struct RevealCase {
    const char *name;
    double offset;
    double start;
    double end;
    std::optional<double> target;
};

class BoardRevealCases : public ::testing::TestWithParam<RevealCase> {};

// A viewport of 1000 over a content of 3000 (maximum offset 2000), inset 20.
TEST_P(BoardRevealCases, ScrollsJustEnoughWithAMargin)
{
    const RevealCase c = GetParam();
    EXPECT_EQ(revealScrollTarget(c.offset, 1000, 2000, c.start, c.end, 20), c.target);
}

// Canvas positions are shifted by the inset of 20 and given a margin of 24. To the right: 2230 +
// 20 + 24 - 1000 = 1274. To the left: 400 + 20 - 24 = 396. An end at 957 would need a move of
// exactly 1 px, which is dropped. Targets of -4 and 2034 are clamped to 0 and 2000.
INSTANTIATE_TEST_SUITE_P(Board, BoardRevealCases, ::testing::Values(
    RevealCase {"FarRightShowsTheRightEdgeAndMargin", 0, 2000, 2230, 1274},
    RevealCase {"AlreadyVisibleStays", 0, 100, 330, std::nullopt},
    RevealCase {"LeftOfTheViewScrollsBack", 1500, 400, 630, 396},
    RevealCase {"NearTheStartClampsToZero", 300, 0, 230, 0},
    RevealCase {"MoveOfOnePixelIsSkipped", 0, 100, 957, std::nullopt},
    RevealCase {"PastTheEndClampsToTheMaximum", 0, 2900, 2990, 2000}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(BoardTileOpacity, SelectionDimsEveryOtherTileBeforeCapacity)
{
    EXPECT_DOUBLE_EQ(boardTileOpacity({}), 1);
    // The tile would be at full opacity for capacity alone, so 0.35 shows that a selection
    // elsewhere is decided first.
    EXPECT_DOUBLE_EQ(boardTileOpacity({.anotherNodeSelected = true, .capacityOutlineShown = true, .fitsTodayAndOpen = true}), 0.35);
    EXPECT_DOUBLE_EQ(boardTileOpacity({.capacityOutlineShown = true}), 0.5);
    EXPECT_DOUBLE_EQ(boardTileOpacity({.capacityOutlineShown = true, .fitsTodayAndOpen = true}), 1);
    EXPECT_DOUBLE_EQ(boardTileOpacity({.capacityOutlineShown = true, .outsideCapacity = true}), 1);
    EXPECT_DOUBLE_EQ(boardTileOpacity({.fitsTodayAndOpen = false}), 1);
}

TEST(BoardGridModel, RowsFollowTheViewportAndKeepTheirPlace)
{
    // Height 732 leaves 700 after the insets, so the model lays out five rows of 130.4 in columns
    // of 230.
    BoardGridModel model {BoardGridModel::Detached {}};
    model.setViewWidth(1000);
    model.setViewHeight(732);
    BoardInput input;
    for (int i = 0; i < 200; ++i)
        input.ranked << entryOf(u"n"_s + QString::number(i), u"xs"_s);
    model.setInput(input);
    EXPECT_EQ(model.rowCount(), 0) << "without a viewport no tile is made";
    EXPECT_EQ(model.tileCount(), 200);

    // 200 extra-small tiles fill 40 columns of 242 px; a viewport of 1000 with half a screen on
    // each side reaches columns 0 to 6 (0 to 1500 px).
    model.setViewport(0, 0, 1000, 700);
    EXPECT_EQ(model.rowCount(), 7 * 5);
    const QString first = model.data(model.index(0), BoardGridModel::NodeIdRole).toString();
    // Scrolled by 500 px it reaches 0 to 2000 px: columns 0 to 8.
    model.setViewport(500, 0, 1000, 700);
    EXPECT_EQ(model.data(model.index(0), BoardGridModel::NodeIdRole).toString(), first) << "a kept row stays in place";
    EXPECT_EQ(model.rowCount(), 9 * 5);
    EXPECT_NEAR(model.data(model.index(0), BoardGridModel::TileXRole).toDouble(), 0, 0.01);
    // Scrolled on by a screen, the first columns lie more than half a screen behind and go.
    model.setViewport(1500, 0, 1000, 700);
    EXPECT_EQ(model.rowCount(), 9 * 5) << "columns 4 to 12 (1000 to 3000 px)";
    // Row 0 has to belong to another node by now. Every row is looked at because rows follow the
    // order in which tiles were made, not their place on the board.
    for (int row = 0; row < model.rowCount(); ++row)
        EXPECT_NE(model.data(model.index(row), BoardGridModel::NodeIdRole).toString(), first);
}

TEST(BoardGridModel, AHiddenOrSizelessGridMakesNoTile)
{
    BoardGridModel model {BoardGridModel::Detached {}};
    model.setViewWidth(1000);
    model.setViewHeight(732);
    BoardInput input;
    for (int i = 0; i < 200; ++i)
        input.ranked << entryOf(u"n"_s + QString::number(i), u"xs"_s);
    model.setInput(input);
    model.setViewport(0, 0, 1000, 700);
    ASSERT_EQ(model.rowCount(), 7 * 5);

    model.setShown(false);
    EXPECT_EQ(model.rowCount(), 0) << "hiding the grid lets go of its tiles";
    model.setViewport(500, 0, 1000, 700);
    EXPECT_EQ(model.rowCount(), 0) << "a hidden grid makes none while it scrolls";
    model.setShown(true);
    // The viewport set while hidden was remembered: showing the grid gives the nine columns of
    // offset 500, not the seven it had before.
    EXPECT_EQ(model.rowCount(), 9 * 5);

    model.setViewport(0, 0, 0, 0);
    EXPECT_EQ(model.rowCount(), 0) << "a viewport of no size shows nothing";
    // Restores a real viewport first, so that the size of the grid is the one thing left that can
    // empty the model below.
    model.setViewport(0, 0, 1000, 700);
    model.setViewWidth(0);
    model.setViewHeight(0);
    EXPECT_EQ(model.rowCount(), 0) << "a grid of no size shows nothing";
}

} // namespace
} // namespace kirt
