/*
 * Answers the views' layout questions from the arguments alone and keeps no state; the width rule
 * is adminCardsSideBySide's.
 */
#include "admin_layout.h"

#include "admin_overview_values.h"

namespace kirt {

bool AdminLayout::sideBySide(double width)
{
    return adminCardsSideBySide(width);
}

double AdminLayout::badgeTint(bool dark)
{
    return dark ? 0.20 : 0.10;
}

QColor AdminLayout::boxFill(bool dark)
{
    return dark ? QColor::fromRgbF(1, 1, 1, 0.04f) : QColor::fromRgbF(0, 0, 0, 0.03f);
}

} // namespace kirt
