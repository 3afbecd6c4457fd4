#pragma once

#include <cmath>
#include <limits>

namespace dspmath
{
// Nearest integer with exact halves to the even neighbour (the default IEEE rounding).
// Not-a-number gives 0 and values beyond the int range saturate, so no caller ever
// converts an out-of-range floating value to int.
inline int roundHalfEven (double x) noexcept
{
    if (std::isnan (x))
        return 0;
    if (x >= (double)std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (x <= (double)std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return (int)std::nearbyint (x);
}
} // namespace dspmath
