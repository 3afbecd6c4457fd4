#pragma once

#include "dsp/filters/FxSZBase.h"
#include "dsp/gain/PotStage.h"

// Low-pass shelf of the Metal circuit, unity at DC, around a 10 kilohm reverse-audio Tone
// pot in series with 100 ohm. The pot returns to 0 on initialise.
class CrunchBoxToneStage : public ResettingPotStage<FxSZBase2>
{
public:
    void update() override;
};
