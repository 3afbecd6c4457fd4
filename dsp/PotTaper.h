#pragma once

#include <cmath>

// Audio (logarithmic) pot law (81^x - 1) / 80, in single precision as the stage networks
// evaluate it: 0 at 0, 0.1 at 0.5, 1 at 1.
inline float audioTaper (float x) noexcept
{
    return (std::pow (81.0f, x) - 1.0f) * 0.0125f;
}

// The audio law with the pot wired the other way round: 1 - audioTaper (1 - x).
inline float reverseAudioTaper (float x) noexcept
{
    return 1.0f - audioTaper (1.0f - x);
}
