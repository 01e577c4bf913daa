/*
 * Each property setter copies the stored inputs, changes one field and passes the copy to take(),
 * which alone replaces the stored inputs, schedules a repaint and sends the change signal. paint()
 * then hands those inputs to the static paintRing(), which reads nothing from the item and so can
 * draw on another painter too. The track goes down first, the arc over it and the tick last.
 */
#include "ui_progress_ring_painter.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kirt {

namespace {

constexpr double strokeWidth = 3;
constexpr double tickWidth = 1.5;
// How far the tick reaches inside and outside the ring.
constexpr double tickReach = 3;

} // namespace

UiProgressRingPainter::UiProgressRingPainter(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void UiProgressRingPainter::take(const ProgressRingInputs &inputs)
{
    if (inputs == _inputs)
        return;
    _inputs = inputs;
    // Only schedules a paint, so several properties set before the next frame end in one repaint.
    update();
    emit inputsChanged();
}

void UiProgressRingPainter::setProgress(double progress)
{
    ProgressRingInputs next = _inputs;
    next.progress = progress;
    take(next);
}

void UiProgressRingPainter::setPace(const QVariant &pace)
{
    ProgressRingInputs next = _inputs;
    bool isNumber = false;
    const double value = pace.toDouble(&isNumber);
    next.pace = pace.isValid() && !pace.isNull() && isNumber ? std::optional<double>(value) : std::nullopt;
    take(next);
}

void UiProgressRingPainter::setArcColor(const QColor &color)
{
    ProgressRingInputs next = _inputs;
    next.arcColor = color;
    take(next);
}

void UiProgressRingPainter::setTrackColor(const QColor &color)
{
    ProgressRingInputs next = _inputs;
    next.trackColor = color;
    take(next);
}

void UiProgressRingPainter::setTickColor(const QColor &color)
{
    ProgressRingInputs next = _inputs;
    next.tickColor = color;
    take(next);
}

void UiProgressRingPainter::paint(QPainter *painter)
{
    ++_paintCount;
    paintRing(*painter, size(), _inputs);
}

void UiProgressRingPainter::paintRing(QPainter &painter, const QSizeF &size, const ProgressRingInputs &inputs)
{
    const QPointF centre(size.width() / 2, size.height() / 2);
    // Half the stroke lies outside the path: a 20 by 20 item gets radius 8.5, and the ring's outer
    // edge lands at 10.
    const double radius = (std::min(size.width(), size.height()) - strokeWidth) / 2;
    if (radius <= 0)
        return;
    const QRectF circle(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);

    painter.setPen(QPen(inputs.trackColor, strokeWidth));
    painter.drawEllipse(circle);

    // Zero or less draws no arc, and more than 1 stops at a full turn. A progress of 0.25 gives a
    // span of -1440, a quarter turn clockwise.
    if (inputs.progress > 0) {
        QPen arc(inputs.arcColor, strokeWidth);
        arc.setCapStyle(Qt::RoundCap);
        painter.setPen(arc);
        // Qt counts angles anticlockwise from 3 o'clock in sixteenths of a degree.
        const int span = -int(std::lround(std::min(inputs.progress, 1.0) * 360 * 16));
        painter.drawArc(circle, 90 * 16, span);
    }

    if (inputs.pace) {
        const double share = std::clamp(*inputs.pace, 0.0, 1.0);
        // The screen's y axis points down, so growing angles run clockwise like the arc: pace 0
        // gives direction (0, -1), the top, and 0.25 gives (1, 0), 3 o'clock.
        const double angle = share * 2 * std::numbers::pi - std::numbers::pi / 2;
        const QPointF direction(std::cos(angle), std::sin(angle));
        QPen tick(inputs.tickColor, tickWidth);
        tick.setCapStyle(Qt::FlatCap);
        painter.setPen(tick);
        painter.drawLine(centre + (radius - tickReach) * direction, centre + (radius + tickReach) * direction);
    }
}

} // namespace kirt
