#pragma once

#include <cmath>

// The audio pot law (81^x - 1) / 80, in single precision as the stage networks use it.
inline float audioTaper (float x) noexcept
{
    return (powf (81.0f, x) - 1.0f) * 0.0125f;
}
