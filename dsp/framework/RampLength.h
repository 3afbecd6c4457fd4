#pragma once

#include <type_traits>

// Samples over which coefficient and gain ramps run: about 23 to 46 ms at any rate.
// The comparisons run in the caller's precision on purpose: the blocks compare the float rate
// they hold, so every block agrees on the edges, and the processor the host's double rate; a
// rate within float rounding of an edge lands on each side as it always has.
template <typename Real>
inline int rampLengthForSampleRate (Real sampleRate) noexcept
{
    static_assert (std::is_floating_point_v<Real>, "the precision of the comparisons");
    if (sampleRate < (Real)34050)
        return 1024;
    if (sampleRate < (Real)68000)
        return 2048;
    if (sampleRate < (Real)136000)
        return 4096;
    return 8192;
}
