/*
 * Maps the Tone pot to the RC resistance and sets the one-pole low-pass prototype.
 */
#include "dsp/rat/RatFilterStage.h"

#include <cmath>

double RatFilterStage::resistance (float potPosition) noexcept
{
    // Pot 0 gives t = 0 and 101.5 kilohm, the darkest setting; pot 1 gives t = 1 and 1.5 kilohm.
    const float t = 1.0f - (powf (81.0f, 1.0f - potPosition) - 1.0f) * 0.0125f;
    return (1.0 - (double)t) * 100000.0 + 1500.0;
}

void RatFilterStage::update()
{
    const double r = resistance (getPotPosition());
    const double denominator[2] = {1.0, r * 3.3e-09};
    const double numerator[2] = {1.0, 0.0};
    setAnalogCoefficients (denominator, numerator);
}
