#pragma once

#include <cmath>

// The oversampled rate a diode table reader runs at: the base rate times the factor of the
// index, the factor limited to 4 above 68100 Hz and to 2 above 136200 Hz. The stage hands over
// an index oversampling::capFactorIndex has already capped; this limit is the reader's own rule
// (strict comparisons, on the factor) so a reader given any index still reads at a listed rate.
inline float diodeReaderRate (int factorIndex, float sampleRate) noexcept
{
    const float power = powf (2.0f, (float)factorIndex);
    // Truncate without converting a value beyond the int range; negative indices give 0.
    int factor = power < 2147483648.0f ? (int)power : 2147483647;

    if (sampleRate > 68100.0f && factor > 4)
        factor = 4;
    if (sampleRate > 136200.0f && factor > 2)
        factor = 2;

    return (float)factor * sampleRate;
}
