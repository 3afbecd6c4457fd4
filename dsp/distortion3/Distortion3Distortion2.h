#pragma once

#include "dsp/distortion3/Distortion3DiodeStageOS.h"
#include "dsp/distortion3/Distortion3FilterStage.h"
#include "dsp/distortion3/Distortion3GainStage.h"
#include "dsp/gain/ModelVolumeStage.h"
#include "dsp/model/GainClipToneModel.h"

// "Classic": op-amp gain network with a 1 megohm Distortion pot, oversampled clipping over
// the Distortion3 diode curve, a three-pole tone network and the output level.
class Distortion3Distortion2
    : public GainClipToneModel<Distortion3Distortion2, Distortion3GainStage, Distortion3DiodeStageOS,
                               FilterStageMember<Distortion3FilterStage>, Distortion3VolumeStage>
{
public:
    static constexpr float levelFactor = 1.6f;

    Distortion3Distortion2()
        : GainClipToneModel ("Distortion3Distortion2")
    {
        initialiseModel();
    }

    const Distortion3FilterStage& getFilterStage() const noexcept { return filterStage_; }
};

extern template class ChainModel<Distortion3Distortion2>;
