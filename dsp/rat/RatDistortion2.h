#pragma once

#include "dsp/gain/ModelVolumeStage.h"
#include "dsp/model/GainClipToneModel.h"
#include "dsp/rat/RatDiodeStageOS.h"
#include "dsp/rat/RatFilterStage.h"
#include "dsp/rat/RatGainStage.h"

// "Pro": op-amp gain network, oversampled clipping over the Rat diode curve, RC tone filter
// and the output level.
class RatDistortion2 : public GainClipToneModel<RatDistortion2, RatGainStage, RatDiodeStageOS,
                                                FilterStageMember<RatFilterStage>, RatVolumeStage>
{
public:
    static constexpr float levelFactor = 0.55f;

    RatDistortion2()
        : GainClipToneModel ("RatDistortion2")
    {
        initialiseModel();
    }

    const RatFilterStage& getFilterStage() const noexcept { return filterStage_; }
};

extern template class ChainModel<RatDistortion2>;
