/*
 * Builds the tone network's second-order prototype from the pot position and hands it to the
 * bilinear filter on every update.
 */
#include "dsp/ds1/DS1ToneStage.h"

void DS1ToneStage::update()
{
    // a is the pot's share of 20 kilohms and b the rest; position 0.25 gives a = 5000, b = 15000.
    const double a = (double)getPotPosition() * 20000.0;
    const double b = 20000.0 - a;

    double num[3];
    num[0] = b + 6800.0;
    num[1] =
        b * 2.2e-08 * 6800.0 + a * 2.2e-08 * 6800.0 + 1.0172799999999997 + 0.32911999999999997 + b * 4.84e-05;
    num[2] = a * 1.496e-11 * 6800.0;

    double den[3];
    // a + b is always 20000, so every denominator term stays constant.
    den[0] = ((b + 6800.0) + a) + 6800.0;
    den[1] = num[1] + a * 4.84e-05 + 0.32911999999999997 + 4.624 + b * 0.0006799999999999999 +
             a * 0.0006799999999999999;
    den[2] = b * 1.496e-11 * 6800.0 + a * 1.496e-11 * 6800.0 + 0.00022380159999999997 + b * 3.2912e-08 +
             a * 3.2912e-08;

    setAnalogCoefficients (den, num);
}
