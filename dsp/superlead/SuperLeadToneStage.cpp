/*
 * Builds the Lead tone network's first-order prototype from the split legs of both the Tone and
 * Level pots.
 */
#include "dsp/superlead/SuperLeadToneStage.h"

void SuperLeadToneStage::initialise()
{
    setTonePotPosition (0.0f);
    setLevelPotPosition (0.0f);
    FxSZBase1::initialise();
}

void SuperLeadToneStage::update()
{
    const float t = getTonePotPosition();
    const double l = (double)getLevelPotPosition();

    // t1 and t2 split the 5 kilohm Tone pot; l1 and l2 split the 100 kilohm Level pot.
    const double t1 = (double)(t * 5000.0f);
    const double t2 = (1.0 - (double)t) * 5000.0;
    const double l1 = l * 100000.0;
    const double l2 = (1.0 - l) * 100000.0;

    const double a = t1 * 1e-07;
    const double b = t2 * 1e-07;
    const double f = l1 * 0.00015;

    // At Level 0, l1 = 0 and the numerator is zero, giving silence. DC gain is l1 / (100 kilohm +
    // t2), for example 1 at Level 1 and Tone 1.
    const double num[2] = {l1, a * l1 + f};
    const double den[2] = {(l1 + l2) + t2,
                           l2 * 0.00015 + f + a * l1 + a * l2 + b * l1 + b * l2 + b * 1500.0 + b * t1};

    setAnalogCoefficients (den, num);
}
