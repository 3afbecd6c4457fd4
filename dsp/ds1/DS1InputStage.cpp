/*
 * Loads the fixed second-order prototype; its numerator is pure s squared, hence high-pass.
 */
#include "dsp/ds1/DS1InputStage.h"

void DS1InputStage::update()
{
    const double num[3] = {0.0, 0.0, -0.0006626999999999999};
    const double den[3] = {1.0, 0.051925, 1.16325e-05};
    setAnalogCoefficients (den, num);
}
