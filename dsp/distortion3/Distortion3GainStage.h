#pragma once

#include "dsp/filters/FxSZBase.h"
#include "dsp/gain/PotStage.h"

// Op-amp gain network of the Classic circuit: a 1 megohm audio-taper Distortion pot in the
// feedback path, DC blocked, unity gain far above the audio band. The pot survives
// initialise.
class Distortion3GainStage : public PotStage<FxSZBase3>
{
public:
    void update() override;
};
