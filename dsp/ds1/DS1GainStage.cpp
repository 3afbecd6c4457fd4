/*
 * Builds the Heavy gain network's analog transfer function from the reverse-audio-tapered
 * Distortion pot.
 */
#include "dsp/ds1/DS1GainStage.h"

#include "dsp/gain/PotTaper.h"

void DS1GainStage::update()
{
    // The pot side is rounded to float before the network sees it.
    const float w = reverseAudioTaper (getPotPosition());
    const double r = (double)(w * 100000.0f);
    // For r from 0 to 100000, s runs from 104700 down to 4700: w = 0.5 gives r = 50000 and s =
    // 54700.
    const double s = 104700.0 - r;

    double num[4];
    num[0] = 0.0;
    num[1] = 0.0068;
    num[2] = (r * 3.1959999999999997e-09 + r * 6.8e-13) + s * 3.1959999999999997e-09;
    num[3] = s * 3.196e-19 * r;

    double den[4];
    den[0] = 1.0;
    den[1] = (r * 1e-10 + 0.0068) + s * 4.7e-07;
    den[2] = s * 4.7e-17 * r + (s * 3.1959999999999997e-09 + r * 6.8e-13);
    den[3] = s * 3.196e-19 * r;

    // num[0] = 0 blocks DC, and num[3] = den[3] makes the high-frequency gain unity.
    setAnalogCoefficients (den, num);
}
