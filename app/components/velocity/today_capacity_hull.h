#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QStringList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <array>
#include <optional>

namespace kirt {

// The outline around the board tiles that fit into today's free time. Cells are "row|column"
// texts of the grid cells that fitting tiles cover, in the order the grid lists them: where two
// groups touch only at a corner, that order decides whether the walk makes one figure or two.

// The closed loops around the cells, in grid coordinates placed in the middle of the gaps, with
// the points on straight runs dropped. Cells that are not two integers are ignored.
QList<QList<QPointF>> traceTodayCapacityLoops(
    const QStringList &cells, double rowHeight, double columnWidth, double gap);

// One closed contour per loop of more than two points, with rounded corners; none when no loop
// gives a polygon.
std::optional<QPainterPath> buildTodayCapacityHullPath(
    const QStringList &cells, double rowHeight, double columnWidth, double gap);

// The points without those lying on a straight line between their neighbours.
QList<QPointF> dropCollinearPoints(const QList<QPointF> &points);
// Adds one closed contour through the points, each corner rounded by up to 14 px. Answers
// whether a corner was drawn.
bool addRoundedPolygon(QPainterPath &path, const QList<QPointF> &points);

// A Gaussian blur of a premultiplied image, as three box blurs in each direction.
QImage blurredImage(const QImage &image, double sigma);

// Paints the outline: a soft fill, a blurred glow and a line, in the success colour. Its own
// area is the outline's bounds with room for the glow, so the view places it at `bounds` in the
// grid's coordinates.
class TodayCapacityHullPainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList cells READ cells WRITE setCells NOTIFY boundsChanged)
    Q_PROPERTY(double columnWidth READ columnWidth WRITE setColumnWidth NOTIFY boundsChanged)
    Q_PROPERTY(double rowHeight READ rowHeight WRITE setRowHeight NOTIFY boundsChanged)
    Q_PROPERTY(double gap READ gap WRITE setGap NOTIFY boundsChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY lookChanged)
    Q_PROPERTY(bool isDark READ isDark WRITE setDark NOTIFY lookChanged)
    Q_PROPERTY(QRectF bounds READ bounds NOTIFY boundsChanged)
public:
    explicit TodayCapacityHullPainter(QQuickItem *parent = nullptr);

    QStringList cells() const { return _cells; }
    void setCells(const QStringList &cells);
    double columnWidth() const { return _columnWidth; }
    void setColumnWidth(double value);
    double rowHeight() const { return _rowHeight; }
    void setRowHeight(double value);
    double gap() const { return _gap; }
    void setGap(double value);
    QColor color() const { return _color; }
    void setColor(const QColor &color);
    bool isDark() const { return _isDark; }
    void setDark(bool dark);
    QRectF bounds() const { return _bounds; }

    void paint(QPainter *painter) override;
    int paintCount() const { return _paintCount; }
    // The three alphas of fill, glow and line for the mode.
    static std::array<double, 3> alphas(bool dark);

signals:
    void boundsChanged();
    void lookChanged();

private:
    void rebuild();

    QStringList _cells;
    double _columnWidth = 0;
    double _rowHeight = 0;
    double _gap = 0;
    QColor _color;
    bool _isDark = false;
    std::optional<QPainterPath> _path;
    QRectF _bounds;
    int _paintCount = 0;
};

} // namespace kirt
