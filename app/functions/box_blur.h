#pragma once

#include <array>

namespace kirt {

// The widths (odd) of three box blurs whose repeated pass approaches a Gaussian blur of
// deviation `sigma`.
std::array<int, 3> gaussianBoxWidths(double sigma);

} // namespace kirt
