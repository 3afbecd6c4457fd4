/*
 * Builds the Classic gain network's third-order analog transfer function from the audio-tapered
 * Distortion pot resistance.
 */
#include "dsp/distortion3/Distortion3GainStage.h"

#include "dsp/gain/PotTaper.h"

void Distortion3GainStage::update()
{
    const double rd = (double)audioTaper (getPotPosition()) * 1000000.0;

    double d[4];
    d[0] = 1.0;
    d[1] = rd * 1.2e-10 + 0.00202396;
    d[2] = rd * 1.2e-17 * 2200.0 + 4.039991999999999e-07 + rd * 2.1600000000000001e-13;
    d[3] = rd * 2.1599999999999998e-20 * 2200.0 + 1.5681599999999999e-12;

    double e[4];
    e[0] = 0.0;
    e[1] = 0.0018;
    e[2] = rd * 1.7999999999999997e-10 + 6.343127999999999e-06 + rd * 2.1600000000000001e-13;
    // The numerator's top coefficient equals the denominator's, so the gain tends to one at high
    // frequency.
    e[3] = d[3];

    setAnalogCoefficients (d, e);
}
