/*
 * Scalar form of the limiter, run on each channel sample by sample. limitPair and limitQuad also
 * fall back to it for lanes inside the knee.
 */
#include "dsp/gain/OpampLimiter.h"

#include <cmath>

double OpampLimiter::limit (double sample) noexcept
{
    constexpr double thresholdDb = 12.36905353;      // 20 log10 (threshold)
    constexpr double dbPerLog = 8.685889638065037;   // 20 / ln 10
    constexpr double logPerDb = 0.11512925464970228; // ln 10 / 20

    double gain = 1.0;
    const double magnitude = std::fabs (sample);
    if (magnitude > threshold)
    {
        if (magnitude >= kneeTop)
        {
            gain = ceiling / magnitude;
        }
        else
        {
            // The knee lowers the level by (L - T)^2 / 2 dB.
            const double level = std::log (magnitude) * dbPerLog;
            const double halfExcess = (level - thresholdDb) * 0.5;
            // The gain in dB is (T - L)(L - T)/2, converted back to linear. For example, 1 dB over
            // the threshold gives -0.5 dB, a gain near 0.944.
            gain = std::exp (((thresholdDb - level) * halfExcess) * logPerDb);
        }
    }

    // Rounding through float gives the same result as the SIMD forms, which convert to single
    // precision.
    return (double)(float)(sample * gain);
}

void OpampLimiter::processSampleStereo (double& left, double& right)
{
    left = limit (left);
    right = limit (right);
}

void OpampLimiter::processSampleMono (double& sample)
{
    sample = limit (sample);
}
