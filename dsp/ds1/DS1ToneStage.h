#pragma once

#include "dsp/filters/FxSZBase.h"
#include "dsp/gain/PotStage.h"

// Tone network of the Heavy circuit around a 20 kilohm linear pot: the poles stay put and
// the pot moves the zeros, trading bass for treble. The pot returns to 0 on initialise.
class DS1ToneStage : public ResettingPotStage<FxSZBase2>
{
public:
    void update() override;
};
