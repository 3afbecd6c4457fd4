#pragma once

#include "dsp/filters/FxSZBase.h"
#include "dsp/gain/PotStage.h"

// The op-amp gain network: non-inverting gain 1 + Zf / Zg, the Distortion pot (100 kilohm,
// audio taper) across 100 pF in the feedback, two RC legs to ground.
class RatGainStage : public PotStage<FxSZBase3>
{
public:
    void update() override;

    // The analog prototype at a pot position, ascending powers of s.
    static void prototype (float potPosition, double* denominator, double* numerator) noexcept;
};
