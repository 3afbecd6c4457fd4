#pragma once

#include "dsp/filters/FxSZBase.h"
#include "dsp/gain/PotStage.h"

// Inverting fourth-order gain network of the Metal circuit around a 100 kilohm linear
// Distortion pot, DC blocked. The pot returns to 0 on initialise.
class CrunchBoxGainStageMK2 : public ResettingPotStage<FxSZBase4>
{
public:
    void update() override;
};
