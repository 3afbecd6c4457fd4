#pragma once

#include "dsp/ModelFrame.h"
#include "dsp/ModelVolumeStage.h"
#include "dsp/rat/RatDiodeStageOS.h"
#include "dsp/rat/RatFilterStage.h"
#include "dsp/rat/RatGainStage.h"

// "Pro": op-amp gain network, oversampled clipping over the Rat diode curve, RC tone filter
// and the output level.
class RatDistortion2 : public ModelFrame
{
public:
    static constexpr float levelFactor = 0.55f;

    RatDistortion2();

    const RatGainStage& getGainStage() const noexcept { return gainStage_; }
    const RatDiodeStageOS& getDiodeStage() const noexcept { return diodeStage_; }
    const RatFilterStage& getFilterStage() const noexcept { return filterStage_; }

protected:
    DiodeStageOSBase* clippingStage() noexcept override { return &diodeStage_; }

    void setStageSampleRates (float sampleRate) override;
    void clearStages() override;
    void initialiseStages() override;
    void updateStages() override;
    void updateParameterStages() override;

    void setDistortionPot (float value) noexcept override { gainStage_.setPotPosition (value); }
    void setTonePot (float value) noexcept override { filterStage_.setPotPosition (value); }
    void setLevelTarget (float value) noexcept override { volumeStage_.setGain (value * levelFactor); }
    void updateDistortionStage() override { gainStage_.update(); }
    void updateToneStage() override { filterStage_.update(); }
    void updateLevelStage() override { volumeStage_.update(); }

    void processStagesStereo (float* left, float* right, int numSamples) override;
    void processStagesMono (float* samples, int numSamples) override;

private:
    RatGainStage gainStage_;
    RatDiodeStageOS diodeStage_;
    RatFilterStage filterStage_;
    RatVolumeStage volumeStage_;
};
