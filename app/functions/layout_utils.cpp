/*
 * Sizes panels and dialogs from the window width.
 */
#include "functions/layout_utils.h"

#include <algorithm>

namespace kirt {
namespace {

constexpr double compactBelow = 720;
// Both sides together, 16 each.
constexpr double dialogMargin = 32;

} // namespace

bool isCompactLayout(double windowWidth) { return windowWidth < compactBelow; }

double sidePanelWidth(double windowWidth, double wanted)
{
    return isCompactLayout(windowWidth) ? windowWidth : wanted;
}

double fitDialogWidth(double windowWidth, double wanted)
{
    // The outer max stops windows narrower than the margin from giving negative widths.
    return std::max(0.0, std::min(wanted, windowWidth - dialogMargin));
}

} // namespace kirt
