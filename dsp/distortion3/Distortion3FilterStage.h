#pragma once

#include "dsp/filters/FxSZBase.h"
#include "dsp/gain/PotStage.h"

// The Tone pot's law: slow at both ends, steep in the middle, interpolated linearly
// between eleven points. Positions outside 0 to 1 are held at the end stops.
float tableTaper (float x) noexcept;

// Tone network of the Classic circuit around a 20 kilohm pot: DC gain 0.5 at every
// position, more middle and treble as the pot turns up. The pot survives initialise.
class Distortion3FilterStage : public PotStage<FxSZBase3>
{
public:
    void update() override;
};
