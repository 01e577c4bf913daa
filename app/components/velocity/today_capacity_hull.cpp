/*
 * Turns a list of grid cells into a rounded outline and paints it as a fill, a blurred glow and a
 * line. Cell texts are parsed to integers, each cell side without a neighbour becomes a directed
 * edge, the edges are chained into loops, and the loops become rounded contours in one path. The
 * painter item caches that path and its bounds in rebuild(), which the cell and size setters call
 * on a change, while colour and mode only ask for a repaint. paint() shifts the cached path into
 * the item's own area.
 */
#include "today_capacity_hull.h"

#include "functions/box_blur.h"

#include <QHash>
#include <QPainter>
#include <QQuickWindow>
#include <QSet>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

constexpr double kMaxRadius = 14;
// Compared with a cross product, so it is an area in square pixels, not a distance or an angle.
constexpr double kCollinear = 0.001;
constexpr double kTinySide = 0.01;
// In logical pixels; paint() multiplies it by the device pixel ratio before blurring.
constexpr double kGlowSigma = 7;
constexpr double kGlowWidth = 3;
constexpr double kLineWidth = 2;
// Room around the outline for the line and the glow's spread (three sigmas).
constexpr double kMargin = 3 * kGlowSigma + kGlowWidth;

struct Vertex {
    int x = 0;
    int y = 0;
    friend bool operator==(const Vertex &, const Vertex &) = default;
};

struct Edge {
    Vertex start;
    Vertex end;
    friend bool operator==(const Edge &, const Edge &) = default;
};

// Grid positions packed into one number: row or y in the high half, column or x in the low.
qint64 packed(qint64 high, qint64 low)
{
    // The mask keeps a negative low value out of the high half: without it, -1 would sign-extend
    // and flip all the bits of the row.
    return (high << 32) ^ (low & 0xffffffff);
}

qint64 vertexKey(const Vertex &v)
{
    return packed(v.y, v.x);
}

// Lists of edges by their start vertex, in the order the vertices were first used.
class EdgeMap {
public:
    // Appending can move the lists in memory, so a pointer from listAt() or firstNonEmpty() must
    // not be kept across a call to this. The trace adds all edges before it asks for the first
    // pointer.
    void add(const Edge &edge)
    {
        const qint64 key = vertexKey(edge.start);
        auto found = _index.constFind(key);
        if (found == _index.cend()) {
            found = _index.insert(key, int(_lists.size()));
            _lists.append(QList<Edge>());
        }
        _lists[*found].append(edge);
    }
    QList<Edge> *listAt(const Vertex &v)
    {
        const auto found = _index.constFind(vertexKey(v));
        return found == _index.cend() ? nullptr : &_lists[*found];
    }
    // The first list in insertion order that still holds an edge.
    QList<Edge> *firstNonEmpty()
    {
        // The cursor never moves back, so finding all loop starts costs one pass over the lists in
        // total. This holds only while no edge is added to a list already passed.
        while (_cursor < _lists.size() && _lists[_cursor].isEmpty())
            ++_cursor;
        return _cursor < _lists.size() ? &_lists[_cursor] : nullptr;
    }

private:
    QHash<qint64, int> _index;
    QList<QList<Edge>> _lists;
    qsizetype _cursor = 0;
};

} // namespace

QList<QPointF> dropCollinearPoints(const QList<QPointF> &points)
{
    if (points.size() < 3)
        return points;
    QList<QPointF> kept;
    const qsizetype n = points.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF &a = points[(i + n - 1) % n];
        const QPointF &p = points[i];
        const QPointF &b = points[(i + 1) % n];
        // Cross product of the steps a to p and p to b, zero when they are parallel. For (0,0),
        // (1,0), (2,0) it is 1*0 - 0*1 = 0, so the middle point goes. A point equal to a neighbour
        // also gives zero and is dropped. Neighbours come from the input rather than from the kept
        // points, and wrap around the ends.
        const double c = (p.x() - a.x()) * (b.y() - p.y()) - (p.y() - a.y()) * (b.x() - p.x());
        if (std::abs(c) > kCollinear)
            kept << p;
    }
    return kept;
}

bool addRoundedPolygon(QPainterPath &path, const QList<QPointF> &points)
{
    const qsizetype n = points.size();
    bool drawn = false;
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF &a = points[(i + n - 1) % n];
        const QPointF &p = points[i];
        const QPointF &b = points[(i + 1) % n];
        const double la = std::hypot(p.x() - a.x(), p.y() - a.y());
        const double lb = std::hypot(b.x() - p.x(), b.y() - p.y());
        // A corner with a side of almost no length is skipped, which also keeps the divisions by
        // la and lb below away from zero.
        if (la < kTinySide || lb < kTinySide)
            continue;
        // Half the shorter side is the limit, so the curves at both ends of a side can meet but
        // not overlap. Sides of 242 and 127 allow 63.5 and get 14; sides of 10 get 5.
        const double r = std::min(std::min(la, lb) / 2, kMaxRadius);
        const QPointF entry = p + (a - p) * (r / la);
        const QPointF exit = p + (b - p) * (r / lb);
        if (!drawn)
            path.moveTo(entry);
        else
            path.lineTo(entry);
        // The corner itself is only the control point: the curve leaves one side at entry and
        // joins the next at exit, both r away from p.
        path.quadTo(p, exit);
        drawn = true;
    }
    if (drawn)
        path.closeSubpath();
    return drawn;
}

QList<QList<QPointF>> traceTodayCapacityLoops(
    const QStringList &cells, double rowHeight, double columnWidth, double gap)
{
    QList<QList<QPointF>> loops;
    if (cells.isEmpty())
        return loops;
    // The cells as numbers, read once, in their order.
    QList<std::pair<int, int>> grid;
    grid.reserve(cells.size());
    QSet<qint64> present;
    present.reserve(cells.size());
    for (const QString &cell : cells) {
        const qsizetype bar = cell.indexOf(u'|');
        // Exactly one bar is accepted: "7" has none and "1|2|3" has a second one, so both are
        // skipped.
        if (bar < 0 || cell.indexOf(u'|', bar + 1) >= 0)
            continue;
        bool rowOk = false;
        bool colOk = false;
        const int row = QStringView(cell).left(bar).toInt(&rowOk);
        const int col = QStringView(cell).mid(bar + 1).toInt(&colOk);
        if (!rowOk || !colOk)
            continue;
        grid.append({row, col});
        present.insert(packed(row, col));
    }
    EdgeMap edges;
    for (const auto &[row, col] : std::as_const(grid)) {
        const int x = col;
        const int y = row;
        // Every free side runs clockwise on screen, where y grows downwards.
        if (!present.contains(packed(qint64(row) - 1, col)))
            edges.add({{x, y}, {x + 1, y}});
        if (!present.contains(packed(row, qint64(col) + 1)))
            edges.add({{x + 1, y}, {x + 1, y + 1}});
        if (!present.contains(packed(qint64(row) + 1, col)))
            edges.add({{x + 1, y + 1}, {x, y + 1}});
        if (!present.contains(packed(row, qint64(col) - 1)))
            edges.add({{x, y + 1}, {x, y}});
    }
    const auto pointOf = [&](const Vertex &v) {
        // Vertex 1 with a width of 230 and a gap of 12 lands at 242 - 6 = 236, halfway between the
        // first cell's end at 230 and the next cell's start at 242.
        return QPointF(v.x * (columnWidth + gap) - gap / 2, v.y * (rowHeight + gap) - gap / 2);
    };
    while (QList<Edge> *first = edges.firstNonEmpty()) {
        // Copied by value, because the walk takes this edge out of its list while current is still
        // in use.
        Edge current = first->first();
        QList<QPointF> points;
        // Every step removes an edge, so the walk ends.
        while (true) {
            QList<Edge> *from = edges.listAt(current.start);
            if (!from || from->isEmpty())
                break;
            // current was read from the front of this same list, so the search finds it at 0; the
            // maximum keeps the index valid if it were not found.
            const qsizetype at = std::max<qsizetype>(0, from->indexOf(current));
            const Edge taken = from->takeAt(at);
            points << pointOf(taken.start);
            // The walk stops at a vertex with no edges left, which is the start once its edges are
            // used up, so the first point is not repeated at the end. A vertex where two cells
            // touch at a corner holds two edges, and the one added first is followed first.
            QList<Edge> *next = edges.listAt(taken.end);
            if (!next || next->isEmpty())
                break;
            current = next->first();
        }
        const QList<QPointF> polygon = dropCollinearPoints(points);
        if (polygon.size() > 2)
            loops << polygon;
    }
    return loops;
}

std::optional<QPainterPath> buildTodayCapacityHullPath(
    const QStringList &cells, double rowHeight, double columnWidth, double gap)
{
    QPainterPath path;
    bool any = false;
    // The call stands before the "||" so that it runs for every loop; the other way round,
    // short-circuiting would stop after the first contour drawn.
    for (const QList<QPointF> &loop : traceTodayCapacityLoops(cells, rowHeight, columnWidth, gap))
        any = addRoundedPolygon(path, loop) || any;
    if (!any)
        return std::nullopt;
    return path;
}

namespace {

// One box pass along rows (or columns), outside the image counting as transparent.
void boxPass(QImage &image, int radius, bool horizontal)
{
    const int w = image.width();
    const int h = image.height();
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    const int window = 2 * radius + 1;
    // A copy of the untouched line. The pass writes into the image itself, so reading from there
    // would mix blurred pixels into later sums.
    QList<std::array<int, 4>> line(length);
    for (int l = 0; l < lines; ++l) {
        const auto pixel = [&](int i) -> uchar * {
            return horizontal ? image.scanLine(l) + i * 4 : image.scanLine(i) + l * 4;
        };
        for (int i = 0; i < length; ++i) {
            const uchar *p = pixel(i);
            line[i] = {p[0], p[1], p[2], p[3]};
        }
        // Starts as the window around pixel 0, of which only the right half lies inside the image.
        std::array<int, 4> sum {};
        for (int i = 0; i <= radius && i < length; ++i)
            for (int c = 0; c < 4; ++c)
                sum[c] += line[i][c];
        for (int i = 0; i < length; ++i) {
            uchar *p = pixel(i);
            for (int c = 0; c < 4; ++c)
                p[c] = uchar((sum[c] + window / 2) / window);
            const int add = i + radius + 1;
            const int drop = i - radius;
            // Slides the window by one pixel, so the cost per pixel does not grow with the radius.
            for (int c = 0; c < 4; ++c) {
                if (add < length)
                    sum[c] += line[add][c];
                if (drop >= 0)
                    sum[c] -= line[drop][c];
            }
        }
    }
}

} // namespace

QImage blurredImage(const QImage &image, double sigma)
{
    // Premultiplied channels can be averaged one by one without transparent pixels bleeding their
    // colour in. The source stays unchanged, since scanLine() detaches shared data before the
    // first write.
    QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (const int width : gaussianBoxWidths(sigma)) {
        const int radius = (width - 1) / 2;
        boxPass(out, radius, true);
        boxPass(out, radius, false);
    }
    return out;
}

TodayCapacityHullPainter::TodayCapacityHullPainter(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // Taps and drags reach the tiles under the outline.
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
}

void TodayCapacityHullPainter::setCells(const QStringList &cells)
{
    // The same cells in another order leave the outline as it is.
    const QSet<QString> old(_cells.cbegin(), _cells.cend());
    const QSet<QString> fresh(cells.cbegin(), cells.cend());
    // Sets ignore repeats, so the sizes are compared too. The new list is stored even when it
    // counts as the same, and a later rebuild reads that order.
    const bool same = old == fresh && _cells.size() == cells.size();
    _cells = cells;
    if (!same)
        rebuild();
}

void TodayCapacityHullPainter::setColumnWidth(double value)
{
    // The comparison is relative, so the first non-zero value differs from the initial 0 and
    // triggers a rebuild.
    if (qFuzzyCompare(value, _columnWidth))
        return;
    _columnWidth = value;
    rebuild();
}

void TodayCapacityHullPainter::setRowHeight(double value)
{
    if (qFuzzyCompare(value, _rowHeight))
        return;
    _rowHeight = value;
    rebuild();
}

void TodayCapacityHullPainter::setGap(double value)
{
    if (qFuzzyCompare(value, _gap))
        return;
    _gap = value;
    rebuild();
}

void TodayCapacityHullPainter::setColor(const QColor &color)
{
    if (color == _color)
        return;
    _color = color;
    emit lookChanged();
    update();
}

void TodayCapacityHullPainter::setDark(bool dark)
{
    if (dark == _isDark)
        return;
    _isDark = dark;
    emit lookChanged();
    update();
}

void TodayCapacityHullPainter::rebuild()
{
    // While the sizes are still 0 all points coincide and are dropped, so there is no path and the
    // bounds stay empty; the setters can therefore be called in any order.
    _path = buildTodayCapacityHullPath(_cells, _rowHeight, _columnWidth, _gap);
    // With a margin of 24, one cell of 230 by 115 and a gap of 12 gets bounds from (-30, -30) to
    // (260, 145).
    _bounds = _path ? _path->boundingRect().adjusted(-kMargin, -kMargin, kMargin, kMargin) : QRectF();
    emit boundsChanged();
    update();
}

std::array<double, 3> TodayCapacityHullPainter::alphas(bool dark)
{
    if (dark)
        return {0.10, 0.35, 0.90};
    return {0.07, 0.22, 0.75};
}

void TodayCapacityHullPainter::paint(QPainter *painter)
{
    if (_cells.isEmpty() || !_path || _bounds.isEmpty())
        return;
    ++_paintCount;
    const auto [fillAlpha, glowAlpha, lineAlpha] = alphas(_isDark);
    const auto tinted = [&](double alpha) {
        QColor c = _color;
        c.setAlphaF(float(alpha));
        return c;
    };
    // Moves the outline from grid to item coordinates; its top-left then lies at (24, 24), which
    // leaves the margin free for the glow.
    const QPainterPath path = _path->translated(-_bounds.topLeft());
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(path, tinted(fillAlpha));

    // The glow is drawn off-screen at the device's pixel ratio and blurred there.
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    QImage glow((_bounds.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    // Must be set before the painter opens, so that the path can be drawn in logical units on an
    // image sized in device pixels.
    glow.setDevicePixelRatio(ratio);
    glow.fill(Qt::transparent);
    {
        // The block ends this painter before the image is read by the blur.
        QPainter glowPainter(&glow);
        glowPainter.setRenderHint(QPainter::Antialiasing);
        QPen pen(tinted(glowAlpha), kGlowWidth);
        pen.setJoinStyle(Qt::RoundJoin);
        glowPainter.strokePath(path, pen);
    }
    // The blur counts in image pixels, so sigma grows with the ratio: 7 becomes 14 at a ratio of
    // 2.
    painter->drawImage(QPointF(0, 0), blurredImage(glow, kGlowSigma * ratio));

    QPen line(tinted(lineAlpha), kLineWidth);
    line.setJoinStyle(Qt::RoundJoin);
    painter->strokePath(path, line);
}

} // namespace kirt
