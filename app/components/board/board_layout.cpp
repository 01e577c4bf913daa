#include "board_layout.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace kirt {
namespace {

constexpr double normalColumnWidth = 230;
constexpr double normalGap = 12;
constexpr int normalRows = 5;
constexpr double compactColumnWidth = 190;
constexpr double compactGap = 8;
// Room kept beside the revealed rectangle, and after the last column of a wide canvas.
constexpr double revealMargin = 24;
constexpr double canvasTrailingSpace = 24;

// One growable list of cells per row; a test or a mark past the end reads or grows free cells.
class Occupancy {
public:
    explicit Occupancy(int rows) : _rows(rows) { }

    bool isFree(int row, int column, TileSpan span) const
    {
        if (row + span.rows > int(_rows.size()))
            return false;
        for (int r = row; r < row + span.rows; ++r) {
            const std::vector<char> &cells = _rows[r];
            for (int c = column; c < column + span.columns; ++c)
                if (c < int(cells.size()) && cells[c])
                    return false;
        }
        return true;
    }

    void markOccupied(int row, int column, TileSpan span)
    {
        for (int r = row; r < row + span.rows; ++r) {
            std::vector<char> &cells = _rows[r];
            if (int(cells.size()) < column + span.columns)
                cells.resize(std::max<size_t>(column + span.columns, cells.size() * 2), 0);
            for (int c = column; c < column + span.columns; ++c)
                cells[c] = 1;
        }
    }

private:
    // Bytes rather than bits: the tests and marks of a large board are its hot loop.
    std::vector<std::vector<char>> _rows;
};

} // namespace

BoardMetrics boardMetricsFor(bool compact, double availableHeight)
{
    const double h = availableHeight;
    BoardMetrics m;
    if (!compact) {
        m.rows = normalRows;
        m.rowHeight = std::clamp((h - 48) / normalRows, 115.0, 160.0);
        m.columnWidth = normalColumnWidth;
        m.gap = normalGap;
        return m;
    }
    m.rows = std::clamp(int(std::floor((h + 8) / 120)), 6, 8);
    m.rowHeight = std::clamp((h - (m.rows - 1) * compactGap) / m.rows, 96.0, 130.0);
    m.columnWidth = compactColumnWidth;
    m.gap = compactGap;
    return m;
}

TileSpan tileSpanForLane(const QString &lane)
{
    if (lane == u"l" || lane == u"large")
        return {4, 2};
    if (lane == u"m" || lane == u"medium")
        return {2, 2};
    if (lane == u"s" || lane == u"small")
        return {2, 1};
    return {1, 1};
}

BoardPlacement placeBoardTiles(const QList<TileSpan> &spans, const BoardMetrics &metrics)
{
    BoardPlacement placement;
    placement.rects.reserve(spans.size());
    const int rows = std::max(metrics.rows, 1);
    Occupancy occupancy(rows);
    // Cells only ever fill, so a span that found no room before a column never will: each
    // span's search starts where its last one ended, which keeps placing ten thousand tiles
    // linear however the spans mix.
    std::map<std::pair<int, int>, int> otherCandidates;
    // The four spans of the lanes, by columns (1, 2, 4) and rows (1, 2), without a map lookup.
    int laneCandidates[5][3] = {};
    for (const TileSpan &requested : spans) {
        // A tile taller than the grid still gets a place: it is cut to the grid's height.
        const TileSpan span {requested.columns, std::min(requested.rows, rows)};
        int &start = span.columns <= 4 && span.rows <= 2 ? laneCandidates[span.columns][span.rows]
                                                         : otherCandidates[{span.columns, span.rows}];
        int row = 0;
        int column = start;
        for (;; ++column) {
            bool found = false;
            for (row = 0; row + span.rows <= rows; ++row)
                if (occupancy.isFree(row, column, span)) {
                    found = true;
                    break;
                }
            if (found)
                break;
        }
        start = column;
        occupancy.markOccupied(row, column, span);
        placement.rects << QRectF(column * (metrics.columnWidth + metrics.gap), row * (metrics.rowHeight + metrics.gap),
                                  span.columns * metrics.columnWidth + (span.columns - 1) * metrics.gap,
                                  span.rows * metrics.rowHeight + (span.rows - 1) * metrics.gap);
        placement.usedColumns = std::max(placement.usedColumns, column + span.columns);
    }
    return placement;
}

double boardAvailableHeight(double givenHeight)
{
    return givenHeight > 2 * boardInsetY ? givenHeight - 2 * boardInsetY : givenHeight;
}

QSizeF boardCanvasSize(int usedColumns, const BoardMetrics &metrics, double givenWidth, double availableHeight)
{
    const double visibleWidth = givenWidth > 2 * boardInsetX ? givenWidth - 2 * boardInsetX : givenWidth;
    const double contentWidth = usedColumns > 0 ? usedColumns * metrics.columnWidth + (usedColumns - 1) * metrics.gap : 0;
    const double width = contentWidth >= visibleWidth ? contentWidth + canvasTrailingSpace : visibleWidth;
    const double gridHeight = metrics.rows * metrics.rowHeight + (metrics.rows - 1) * metrics.gap;
    return {width, std::max(gridHeight, availableHeight)};
}

std::optional<double> revealScrollTarget(
    double offset, double viewport, double maxExtent, double start, double end, double inset)
{
    double target = start + inset - revealMargin;
    if (target >= offset) {
        const double far = end + inset + revealMargin;
        target = far > offset + viewport ? far - viewport : offset;
    }
    target = std::clamp(target, 0.0, std::max(maxExtent, 0.0));
    if (std::abs(target - offset) <= 1)
        return std::nullopt;
    return target;
}

double boardTileOpacity(const TileOpacityInputs &inputs)
{
    if (inputs.anotherNodeSelected)
        return 0.35;
    if (inputs.capacityOutlineShown && !inputs.fitsTodayAndOpen && !inputs.outsideCapacity)
        return 0.5;
    return 1;
}

} // namespace kirt
