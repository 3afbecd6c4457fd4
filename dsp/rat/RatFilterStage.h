#pragma once

#include "dsp/filters/FxSZBase.h"
#include "dsp/gain/PotStage.h"

// The tone control: an RC low-pass of 3.3 nF against 1.5 kilohm plus the Tone pot
// (100 kilohm, reverse audio taper). Higher Tone is brighter. The pot returns to 0 on every
// initialise.
class RatFilterStage : public ResettingPotStage<FxSZBase1>
{
public:
    RatFilterStage()
    {
        RatFilterStage::clearState();
        RatFilterStage::initialise();
    }

    void update() override;

    // The resistance in ohms that sets the corner at a pot position.
    static double resistance (float potPosition) noexcept;
};
