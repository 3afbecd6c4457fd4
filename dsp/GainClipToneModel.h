/*
 * Makes a pedal model from four stages held by value and maps ModelFrame's hooks onto them. Audio
 * runs in place through gain, clipping, tone and volume, in that order, on the caller's buffers.
 * The pot and level setters only hand values to their stages, and the matching update hooks
 * recompute them. Parameter updates refresh every stage except the diode stage, which is updated
 * only by the full updateStages.
 */
#pragma once

#include "dsp/ModelFrame.h"

// The common circuit shape on the model frame: a gain network on the Distortion pot, the
// oversampled clipping stage, a tone network on the Tone pot, and the output volume block
// at Level times the model's factor.
template <class GainStage, class DiodeStage, class ToneStage, class VolumeStage>
class GainClipToneModel : public ModelFrame
{
public:
    GainClipToneModel (const char* modelName, float levelFactor)
        : ModelFrame (modelName)
        , levelFactor_ (levelFactor)
    {
        // This runs in this class's constructor body, so the stage members already exist. Virtual
        // calls made during it reach this class's overrides, not ModelFrame's.
        initialiseModel();
    }

    const GainStage& getGainStage() const noexcept { return gainStage_; }
    const DiodeStage& getDiodeStage() const noexcept { return diodeStage_; }
    const ToneStage& getToneStage() const noexcept { return toneStage_; }
    const VolumeStage& getVolumeStage() const noexcept { return volumeStage_; }

protected:
    // Returns the diode stage as DiodeStageOSBase, so code holding a ModelFrame can reach the
    // clipping stage without knowing its concrete type.
    DiodeStageOSBase* clippingStage() noexcept override { return &diodeStage_; }

    void setStageSampleRates (float sampleRate) override
    {
        gainStage_.setSampleRate (sampleRate);
        diodeStage_.setSampleRate (sampleRate);
        toneStage_.setSampleRate (sampleRate);
        volumeStage_.setSampleRate (sampleRate);
    }

    void clearStages() override
    {
        gainStage_.clearState();
        diodeStage_.clearState();
        toneStage_.clearState();
        volumeStage_.clearState();
    }

    void initialiseStages() override
    {
        gainStage_.initialise();
        diodeStage_.initialise();
        toneStage_.initialise();
        volumeStage_.initialise();
    }

    void updateStages() override
    {
        gainStage_.update();
        toneStage_.update();
        diodeStage_.update();
        volumeStage_.update();
    }

    // Leaves out the diode stage, whose reader update re-derives only the oversampled rate.
    void updateParameterStages() override
    {
        gainStage_.update();
        toneStage_.update();
        volumeStage_.update();
    }

    void setDistortionPot (float value) noexcept override { gainStage_.setPotPosition (value); }
    void setTonePot (float value) noexcept override { toneStage_.setPotPosition (value); }
    // Level is scaled by the model's factor. Level 0.5 with a factor of 2 sets the volume stage's
    // gain to 1.0.
    void setLevelTarget (float value) noexcept override { volumeStage_.setGain (value * levelFactor_); }
    void updateDistortionStage() override { gainStage_.update(); }
    void updateToneStage() override { toneStage_.update(); }
    void updateLevelStage() override { volumeStage_.update(); }

    void processStagesStereo (float* left, float* right, int numSamples) override
    {
        gainStage_.processStereo (left, right, numSamples);
        diodeStage_.processStereo (left, right, numSamples);
        toneStage_.processStereo (left, right, numSamples);
        volumeStage_.processStereo (left, right, numSamples);
    }

    void processStagesMono (float* samples, int numSamples) override
    {
        gainStage_.processMono (samples, numSamples);
        diodeStage_.processMono (samples, numSamples);
        toneStage_.processMono (samples, numSamples);
        volumeStage_.processMono (samples, numSamples);
    }

private:
    // Fixed at construction, so every Level change in the model's life uses the same scale.
    const float levelFactor_;

    GainStage gainStage_;
    DiodeStage diodeStage_;
    ToneStage toneStage_;
    VolumeStage volumeStage_;
};
