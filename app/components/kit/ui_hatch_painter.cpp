/*
 * Paints a background colour with diagonal lines over it. hatchLineStarts() works out the geometry
 * without a painter, paintHatchLines() draws from it, and paint() first sets up fill, clip and
 * pen. A setter that takes a new value ends in changed(), which schedules a repaint and informs
 * bindings.
 */
#include "ui_hatch_painter.h"

#include <QPainter>
#include <QPen>

namespace kirt {

namespace {

constexpr double lineWidth = 1.5;

} // namespace

QList<double> hatchLineStarts(double width, double height, double spacing)
{
    QList<double> starts;
    // With a spacing of 0 or less, x would not reach the width and the loop below would not end.
    if (spacing <= 0 || width <= 0 || height <= 0)
        return starts;
    // Counted, not summed, so that rounding never adds or drops a line.
    for (int i = 0;; ++i) {
        // Width 10, height 8 and spacing 4 give -8, -4, 0, 4 and 8; the next, 12, is past the
        // right edge.
        const double x = -height + i * spacing;
        if (x >= width)
            break;
        starts << x;
    }
    return starts;
}

void paintHatchLines(QPainter &painter, double width, double height, double spacing)
{
    for (const double x : hatchLineStarts(width, height, spacing))
        painter.drawLine(QPointF(x, height), QPointF(x + height, 0));
}

UiHatchPainter::UiHatchPainter(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void UiHatchPainter::changed()
{
    update();
    emit inputsChanged();
}

void UiHatchPainter::setLineColor(const QColor &color)
{
    if (color == _lineColor)
        return;
    _lineColor = color;
    changed();
}

void UiHatchPainter::setBackgroundColor(const QColor &color)
{
    if (color == _backgroundColor)
        return;
    _backgroundColor = color;
    changed();
}

void UiHatchPainter::setSpacing(double spacing)
{
    if (spacing <= 0 || spacing == _spacing)
        return;
    _spacing = spacing;
    changed();
}

void UiHatchPainter::paint(QPainter *painter)
{
    ++_paintCount;
    const QRectF area(0, 0, width(), height());
    painter->fillRect(area, _backgroundColor);
    // Lines start left of the area and run past its right edge; the clip cuts them off there.
    painter->setClipRect(area);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(_lineColor, lineWidth));
    paintHatchLines(*painter, width(), height(), _spacing);
}

} // namespace kirt
