#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace kirt {

// The board grid's geometry for the space it is given: a fixed number of rows that the tiles
// fill column by column, so the board grows to the right.
struct BoardMetrics {
    int rows = 5;
    double columnWidth = 230;
    double rowHeight = 115;
    double gap = 12;
    // Dense tiles drop lines and spacing to fit their shorter rows.
    bool isDense() const { return rowHeight < 115; }

    friend bool operator==(const BoardMetrics &, const BoardMetrics &) = default;
};

BoardMetrics boardMetricsFor(bool compact, double availableHeight);

// How many columns and rows a tile covers; bigger pieces of work take more room.
struct TileSpan {
    int columns = 1;
    int rows = 1;

    friend bool operator==(const TileSpan &, const TileSpan &) = default;
};

TileSpan tileSpanForLane(const QString &lane);

struct BoardPlacement {
    // One rectangle per span, in the order given.
    QList<QRectF> rects;
    int usedColumns = 0;
};

// Places the tiles in rank order, each at the first free position column by column (the
// earliest column wins over the earliest row), so the most urgent work stands furthest left.
// Columns are unbounded, so every tile finds a place.
BoardPlacement placeBoardTiles(const QList<TileSpan> &spans, const BoardMetrics &metrics);

// The scroll insets around the canvas.
inline constexpr double boardInsetX = 20;
inline constexpr double boardInsetY = 16;

// The height the grid lays out in: what it is given, less the vertical scroll insets.
double boardAvailableHeight(double givenHeight);

// The canvas: at least the visible width (less the insets) and the available height; wider
// when the content reaches that width, with room after the last column.
QSizeF boardCanvasSize(int usedColumns, const BoardMetrics &metrics, double givenWidth, double availableHeight);

// Where one axis of a scroll view has to go so that [start, end] (in canvas coordinates) is
// visible with a margin; none when it already is, or when the move would be 1 px or less.
std::optional<double> revealScrollTarget(
    double offset, double viewport, double maxExtent, double start, double end, double inset);

// The tile opacity: other tiles fade while a node is selected; with the today-capacity outline
// shown, the tiles that take no part in today's capacity fade.
struct TileOpacityInputs {
    bool anotherNodeSelected = false;
    bool capacityOutlineShown = false;
    bool fitsTodayAndOpen = false;
    bool outsideCapacity = false;
};
double boardTileOpacity(const TileOpacityInputs &inputs);

} // namespace kirt
