/*
 * Maps the Tone pot to a resistance and sets a second-order analog filter from it.
 */
#include "dsp/crunchbox/CrunchBoxToneStage.h"

#include "dsp/gain/PotTaper.h"

void CrunchBoxToneStage::update()
{
    // Pot 0 gives reverseAudioTaper 0 and r = 10100 ohms; pot 1 gives 1 and r = 100 ohms.
    const double r = (1.0 - (double)reverseAudioTaper (getPotPosition())) * 10000.0 + 100.0;

    const double num[3] = {1.0, 0.00010339999999999999, 0.0};
    const double den[3] = {1.0, (r * 3.9e-08 + 0.00032339999999999995) + r * 2.2e-08,
                           r * 8.579999999999999e-16 * 4700.0 + r * 8.579999999999999e-16 * 10000.0};

    // The denominator goes first here, then the numerator.
    setAnalogCoefficients (den, num);
}
