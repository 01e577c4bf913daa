/*
 * Finds three odd box widths whose successive blurs approximate a Gaussian blur.
 */
#include "box_blur.h"

#include <cmath>

namespace kirt {

std::array<int, 3> gaussianBoxWidths(double sigma)
{
    constexpr int n = 3;
    const double ideal = std::sqrt(12 * sigma * sigma / n + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    // Counts the narrower boxes: sigma 2 gives 1.5, rounded to 2, hence widths 3, 3, 5.
    const double m = std::round((12 * sigma * sigma - n * lower * lower - 4 * n * lower - 3 * n) / (-4 * lower - 4));
    std::array<int, 3> widths {};
    for (int i = 0; i < n; ++i)
        widths[i] = i < m ? lower : upper;
    return widths;
}

} // namespace kirt
