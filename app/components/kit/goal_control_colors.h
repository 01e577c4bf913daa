#pragma once

#include <QColor>

namespace kirt {

// The fixed colours of the goal bars and date fields, chosen by the control's own dark flag
// rather than by the theme, so that a card can keep its look whatever the theme does.
struct GoalControlColors {
    QColor secondaryText;
    QColor barTrack;
    QColor dateBorder;
    QColor dateText;
};

inline GoalControlColors goalControlColors(bool dark)
{
    if (dark)
        return {QColor(0x93, 0xA0, 0xA1), QColor(0x1E, 0x22, 0x34), QColor(0x25, 0x2A, 0x3D), QColor(0xE4, 0xE6, 0xE3)};
    return {QColor(0x5E, 0x69, 0x6B), QColor(0xE4, 0xE6, 0xE3), QColor(0xE4, 0xE6, 0xE3), QColor(0x1B, 0x23, 0x25)};
}

} // namespace kirt
