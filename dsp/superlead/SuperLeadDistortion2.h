#pragma once

#include "dsp/model/ChainModel.h"
#include "dsp/superlead/SuperLeadDiodeStageOS.h"
#include "dsp/superlead/SuperLeadDriveStage.h"
#include "dsp/superlead/SuperLeadToneStage.h"

#include <tuple>

// The fixed inverting gain after the Lead's tone network.
class SuperLeadOutputStage : public FxModuleBase
{
public:
    static constexpr float gain = -0.6f;

    void processStereo (float* left, float* right, int numSamples) override
    {
        processMono (left, numSamples);
        processMono (right, numSamples);
    }

    void processMono (float* samples, int numSamples) override
    {
        for (int i = 0; i < numSamples; ++i)
            samples[i] *= gain;
    }
};

// "Lead": inverting drive network on the Distortion pot, oversampled clipping through the
// SuperLead diode network, and a tone network that also holds the Level pot, followed by a
// fixed inverting gain. There is no output volume block: Level moves the tone network.
class SuperLeadDistortion2 : public ChainModel<SuperLeadDistortion2>
{
public:
    static constexpr float outputGain = SuperLeadOutputStage::gain;

    SuperLeadDistortion2();

    const SuperLeadDriveStage& getDriveStage() const noexcept { return driveStage_; }
    const SuperLeadToneStage& getToneStage() const noexcept { return toneStage_; }

private:
    friend ChainModel<SuperLeadDistortion2>;

    static constexpr auto stages() noexcept
    {
        return std::make_tuple (&SuperLeadDistortion2::driveStage_, &SuperLeadDistortion2::diodeStage_,
                                &SuperLeadDistortion2::toneStage_, &SuperLeadDistortion2::outputStage_);
    }

    static constexpr auto pots() noexcept
    {
        return std::make_tuple (pot (ModelParameter::Distortion, &SuperLeadDistortion2::driveStage_,
                                     &SuperLeadDriveStage::setPotPosition),
                                pot (ModelParameter::Tone, &SuperLeadDistortion2::toneStage_,
                                     &SuperLeadToneStage::setTonePotPosition),
                                pot (ModelParameter::Level, &SuperLeadDistortion2::toneStage_,
                                     &SuperLeadToneStage::setLevelPotPosition));
    }

    SuperLeadDriveStage driveStage_;
    SuperLeadDiodeStageOS diodeStage_;
    SuperLeadToneStage toneStage_;
    SuperLeadOutputStage outputStage_;
};

extern template class ChainModel<SuperLeadDistortion2>;
