#pragma once

// Samples over which coefficient and gain ramps run: about 23 to 46 ms at any rate.
// The comparisons are single precision on purpose, so every block agrees on the edges.
inline int rampLengthForSampleRate (float sampleRate) noexcept
{
    if (sampleRate < 34050.0f)
        return 1024;
    if (sampleRate < 68000.0f)
        return 2048;
    if (sampleRate < 136000.0f)
        return 4096;
    return 8192;
}
