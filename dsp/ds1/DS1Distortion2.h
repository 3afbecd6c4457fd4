#pragma once

#include "dsp/ds1/DS1DiodeStageOS.h"
#include "dsp/ds1/DS1GainStage.h"
#include "dsp/ds1/DS1InputStage.h"
#include "dsp/ds1/DS1ToneStage.h"
#include "dsp/gain/ModelVolumeStage.h"
#include "dsp/gain/OpampLimiter.h"
#include "dsp/model/ModelFrame.h"

// "Heavy": a fixed high-gain input network into an op-amp limiter, the gain network on the
// Distortion pot, oversampled clipping through the DS1 diode network, a tone network and
// the output level, inverted.
class DS1Distortion2 : public ModelFrame
{
public:
    static constexpr float levelFactor = -1.2f;

    DS1Distortion2();

    const DS1GainStage& getGainStage() const noexcept { return gainStage_; }
    const DS1ToneStage& getToneStage() const noexcept { return toneStage_; }
    const DS1VolumeStage& getVolumeStage() const noexcept { return volumeStage_; }

protected:
    DiodeStageOSBase* clippingStage() noexcept override { return &diodeStage_; }

    void setStageSampleRates (float sampleRate) override;
    void clearStages() override;
    void initialiseStages() override;
    void updateStages() override;
    void updateParameterStages() override;

    void setDistortionPot (float value) noexcept override { gainStage_.setPotPosition (value); }
    void setTonePot (float value) noexcept override { toneStage_.setPotPosition (value); }
    void setLevelTarget (float value) noexcept override { volumeStage_.setGain (value * levelFactor); }
    void updateDistortionStage() override { gainStage_.update(); }
    void updateToneStage() override { toneStage_.update(); }
    void updateLevelStage() override { volumeStage_.update(); }

    void processStagesStereo (float* left, float* right, int numSamples) override;
    void processStagesMono (float* samples, int numSamples) override;

private:
    DS1InputStage inputStage_;
    OpampLimiter opampLimiter_;
    DS1GainStage gainStage_;
    DS1DiodeStageOS diodeStage_;
    DS1ToneStage toneStage_;
    DS1VolumeStage volumeStage_;
};
