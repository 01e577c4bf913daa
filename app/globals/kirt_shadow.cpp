/*
 * Builds four drop-shadow presets; the three black ones take a higher opacity in dark mode, while
 * the ring has no blur or offset and shows only through its spread of 2.
 */
#include "globals/kirt_shadow.h"

namespace kirt::KirtShadow {
namespace {

QColor black(double alpha)
{
    QColor c(Qt::black);
    c.setAlphaF(float(alpha));
    return c;
}

} // namespace

Shadow overlay(bool dark) { return Shadow{black(dark ? 0.32 : 0.08), QPointF(0, 6), 16, 0}; }

Shadow modal(bool dark) { return Shadow{black(dark ? 0.36 : 0.10), QPointF(0, 10), 24, 0}; }

Shadow raised(bool dark) { return Shadow{black(dark ? 0.28 : 0.06), QPointF(0, 2), 8, 0}; }

Shadow ring(const QColor &color)
{
    QColor c = color;
    c.setAlphaF(0.5f);
    return Shadow{c, QPointF(0, 0), 0, 2};
}

} // namespace kirt::KirtShadow
