/*
 * Draws a star from the polygon and stroke width that starShape gives for the item's current box.
 * The setters ignore unchanged values; colour and fill request a repaint themselves, while size
 * only changes the implicit size.
 */
#include "components/kit/star_glyph.h"

#include "components/kit/kit_rules.h"

#include <QPainter>
#include <QPainterPath>

namespace kirt {

StarGlyph::StarGlyph(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitSize(_size, _size);
}

void StarGlyph::setSize(double size)
{
    // The comparison is relative, so rounding noise in a bound size does not count as a change.
    if (qFuzzyCompare(size, _size))
        return;
    _size = size;
    setImplicitSize(size, size);
    emit sizeChanged();
}

void StarGlyph::setColor(const QColor &color)
{
    if (color == _color)
        return;
    _color = color;
    update();
    emit colorChanged();
}

void StarGlyph::setFilled(bool filled)
{
    if (filled == _filled)
        return;
    _filled = filled;
    update();
    emit filledChanged();
}

void StarGlyph::paint(QPainter *painter)
{
    const StarShape shape = starShape(QSizeF(width(), height()));
    QPainterPath path;
    // first() needs a non-empty list; without points the path stays empty and nothing is drawn.
    if (!shape.points.isEmpty()) {
        path.moveTo(shape.points.first());
        for (qsizetype i = 1; i < shape.points.size(); ++i)
            path.lineTo(shape.points[i]);
        path.closeSubpath();
    }
    painter->setRenderHint(QPainter::Antialiasing);
    if (_filled)
        painter->fillPath(path, _color);
    // The outline is stroked for filled stars too, so both forms have the same outer extent.
    QPen pen(_color, shape.strokeWidth);
    pen.setJoinStyle(Qt::RoundJoin);
    painter->strokePath(path, pen);
    ++_paints;
    emit painted();
}

} // namespace kirt
