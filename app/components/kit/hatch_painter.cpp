#include "hatch_painter.h"

#include "ui_hatch_painter.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <cmath>

namespace kirt {

HatchPainter::HatchPainter(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void HatchPainter::setLineColor(const QColor &color)
{
    if (color == _lineColor)
        return;
    _lineColor = color;
    update();
    emit lineColorChanged();
}

QImage HatchPainter::render(const QSize &size, const QColor &lineColor)
{
    if (size.width() <= 0 || size.height() <= 0)
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(lineColor, lineWidth));
    paintHatchLines(painter, size.width(), size.height(), spacing);
    // A clip path of the raster engine has hard edges. Keeping only what lies inside an
    // anti-aliased rounded shape gives the corners a smooth edge; the shape is drawn as a whole
    // image, because a composition only reaches the pixels its source covers.
    QImage mask(size, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter shapePainter(&mask);
        shapePainter.setRenderHint(QPainter::Antialiasing, true);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius, radius);
        shapePainter.fillPath(shape, Qt::black);
    }
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(0, 0, mask);
    return image;
}

void HatchPainter::paint(QPainter *painter)
{
    const QSize area(int(std::floor(width())), int(std::floor(height())));
    if (area.width() <= 0 || area.height() <= 0)
        return;
    ++_paintCount;
    painter->drawImage(QPointF(0, 0), render(area, _lineColor));
}

} // namespace kirt
