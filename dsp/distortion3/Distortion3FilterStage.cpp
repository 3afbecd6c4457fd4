/*
 * Maps the Tone pot through a table-interpolated taper and builds the tone network's analog
 * transfer function from the pot's two halves.
 */
#include "dsp/distortion3/Distortion3FilterStage.h"

#include <cmath>

namespace
{
// Entry 11 repeats entry 10 so that position 1 can read one entry past its own.
constexpr float taperTable[12] = {0.0f, 1.0f / 30.0f, 2.0f / 30.0f,  0.1f,          0.2f, 0.5f,
                                  0.8f, 0.9f,         28.0f / 30.0f, 29.0f / 30.0f, 1.0f, 1.0f};
} // namespace

float tableTaper (float x) noexcept
{
    float v = x * 10.0f;
    // The table must never be read outside its twelve entries, whatever value arrives.
    if (!(v >= 0.0f))
        v = 0.0f;
    else if (v > 10.0f)
        v = 10.0f;

    // With x = 0.35, v = 3.5, i = 3 and f = 0.5, giving 0.15. With x = 1, i = 10 reads entry 11. A
    // NaN fails the first test and reads as 0.
    const int i = (int)std::floor (v);
    const float f = v - (float)i;
    return (1.0f - f) * taperTable[i] + f * taperTable[i + 1];
}

void Distortion3FilterStage::update()
{
    // The two halves always sum to 20000 ohms.
    const double t = (double)tableTaper (getPotPosition());
    const double ra = t * 20000.0;
    const double rb = (1.0 - t) * 20000.0;

    constexpr double c1 = 0.0001269;
    constexpr double c2 = 2.7918e-08;
    constexpr double c3 = 0.00022841059999999995;
    constexpr double c4 = 2.8032209999999997e-08;
    constexpr double c5 = 0.0001312146;
    constexpr double c6 = 6.167086199999999e-12;

    double e[4];
    e[0] = rb * 4700.0 + ra * 4700.0;
    e[1] = ra * 1.269 + rb * 1.034 + ra * 1.034 + ra * c1 * 470.0 + rb * c1 * 470.0 + ra * rb * c1;
    e[2] = rb * c2 * 470.0 + ra * c2 * 470.0 + ra * rb * c2;
    e[3] = 0.0;

    double d[4];
    // d[0] is twice e[0], and e[3] is zero, so the numerator is one order below the denominator.
    d[0] = rb * 4700.0 + ra * 4700.0 + ra * 4700.0 + rb * 4700.0;
    d[1] = ra * 1.03823 + rb * 1.034 + ra * 1.034 + ra * c1 * 470.0 + rb * c1 * 470.0 + ra * rb * c1 +
           rb * 1.03823 + ra * 1.034 + rb * 1.034 + ra * c1 * 470.0 + rb * 0.59643 + rb * c1 * 470.0 +
           ra * rb * c1;
    d[2] = ra * c3 + e[2] + rb * c3 + ra * c4 * 470.0 + rb * c4 * 470.0 + ra * rb * c4 + ra * c2 * 470.0 +
           rb * c5 + rb * c2 * 470.0 + ra * rb * c2;
    d[3] = ra * c6 * 470.0 + rb * c6 * 470.0 + ra * rb * c6;

    // Denominator first, then numerator.
    setAnalogCoefficients (d, e);
}
