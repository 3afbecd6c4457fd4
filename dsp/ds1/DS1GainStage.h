#pragma once

#include "dsp/filters/FxSZBase.h"
#include "dsp/gain/PotStage.h"

// Gain network of the Heavy circuit around a 100 kilohm reverse-audio Distortion pot,
// DC blocked, unity gain far above the audio band. The pot returns to 0 on initialise.
class DS1GainStage : public ResettingPotStage<FxSZBase3>
{
public:
    void update() override;
};
