#pragma once

#include "dsp/filters/FxSZBase.h"
#include "dsp/gain/PotStage.h"

// Inverting drive network of the Lead circuit around a 1 megohm linear Distortion pot,
// DC blocked. The pot survives initialise.
class SuperLeadDriveStage : public PotStage<FxSZBase3>
{
public:
    void update() override;
};
