/*
 * Builds the third-order analog prototype of the Rat gain network from the tapered Distortion pot,
 * which update hands to the filter base.
 */
#include "dsp/rat/RatGainStage.h"

#include "dsp/gain/AudioTaper.h"

void RatGainStage::prototype (float potPosition, double* d, double* e) noexcept
{
    const float a = audioTaper (potPosition);
    const double rd = (double)a * 100000.0;

    // Left to right in double, as the part values multiply out.
    d[0] = 1.0;
    d[1] = rd * 1e-10 + 0.002632 + 0.0001034;
    d[2] = rd * 2.2000000000000002e-16 * 47.0 + rd * 4.7e-16 * 560.0 + 2.721488e-07;
    d[3] = rd * 1.0340000000000002e-21 * 47.0 * 560.0;

    e[0] = 1.0;
    // The numerator is the denominator plus rd terms, so DC gain is 1, and at rd = 0 the whole
    // response is unity.
    e[1] = rd * 2.2e-06 + d[1] + rd * 4.7e-06;
    e[2] = rd * 1.034e-11 * 560.0 + d[2] + rd * 1.034e-11 * 47.0;
    // Equal top coefficients bring the gain back to 1 at high frequencies.
    e[3] = d[3];
}

void RatGainStage::update()
{
    double d[4];
    double e[4];
    prototype (getPotPosition(), d, e);
    setAnalogCoefficients (d, e);
}
