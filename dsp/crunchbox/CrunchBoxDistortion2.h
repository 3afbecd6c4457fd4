#pragma once

#include "dsp/crunchbox/CrunchBoxDiodeStageOS.h"
#include "dsp/crunchbox/CrunchBoxGainStageMK2.h"
#include "dsp/crunchbox/CrunchBoxToneStage.h"
#include "dsp/gain/ModelVolumeStage.h"
#include "dsp/model/GainClipToneModel.h"

// "Metal": inverting four-pole gain network, oversampled clipping over the CrunchBox diode
// curve, a low-pass shelf on the Tone pot and the output level, inverted again.
class CrunchBoxDistortion2
    : public GainClipToneModel<CrunchBoxDistortion2, CrunchBoxGainStageMK2, CrunchBoxDiodeStageOS,
                               ToneStageMember<CrunchBoxToneStage>, CrunchBoxVolumeStage>
{
public:
    static constexpr float levelFactor = -0.3f;

    CrunchBoxDistortion2()
        : GainClipToneModel ("CrunchBoxDistortion2")
    {
        initialiseModel();
    }
};

extern template class ChainModel<CrunchBoxDistortion2>;
