/*
 * Turns the Distortion pot into the drive network's third-order prototype.
 */
#include "dsp/superlead/SuperLeadDriveStage.h"

void SuperLeadDriveStage::update()
{
    const float p = getPotPosition();
    // The 1 megohm linear pot splits into two legs, so r1 + r2 is always 1 megohm.
    const double r1 = (double)(p * 1000000.0f);
    const double r2 = (double)((1.0f - p) * 1000000.0f);

    double num[4];
    // The zero constant term blocks DC, and the negative denominator makes the stage invert.
    num[0] = 0.0;
    num[1] = 0.03854;
    num[2] = r1 * 1.034e-14 * 820000.0 + 8.4788e-06;
    num[3] = 0.0;

    double den[4];
    den[0] = -1.0;
    den[1] = -0.0008539999999999999 - r2 * 4.7e-08;
    den[2] = r2 * -9.4e-18 * 820000.0 - ((r2 * 1.034e-11 + 1.3948e-07) + 7.707999999999999e-08);
    den[3] = -1.69576e-11 - r2 * 2.068e-21 * 820000.0;

    setAnalogCoefficients (den, num);
}
