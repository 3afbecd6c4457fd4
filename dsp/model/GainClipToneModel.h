#pragma once

#include "dsp/model/ModelFrame.h"

#include <type_traits>
#include <utility>

// The tone network's member under the name its circuit gives it: a filter stage ("Classic",
// "Pro") or a tone stage ("Metal").
template <class Stage>
struct FilterStageMember
{
    Stage filterStage_;
    Stage& toneNetwork() noexcept { return filterStage_; }
    const Stage& toneNetwork() const noexcept { return filterStage_; }
};

template <class Stage>
struct ToneStageMember
{
    Stage toneStage_;
    Stage& toneNetwork() noexcept { return toneStage_; }
    const Stage& toneNetwork() const noexcept { return toneStage_; }
};

// The common circuit shape on the model frame: a gain network on the Distortion pot, the
// oversampled clipping stage, a tone network on the Tone pot, and the output volume block
// at Level times the model's factor. ToneMember is FilterStageMember or ToneStageMember.
template <class GainStage, class DiodeStage, class ToneMember, class VolumeStage>
class GainClipToneModel : public ModelFrame, protected ToneMember
{
    using ToneStage = std::decay_t<decltype (std::declval<ToneMember&>().toneNetwork())>;

public:
    GainClipToneModel (const char* modelName, float levelFactor)
        : ModelFrame (modelName)
        , levelFactor_ (levelFactor)
    {
        initialiseModel();
    }

    const GainStage& getGainStage() const noexcept { return gainStage_; }
    const DiodeStage& getDiodeStage() const noexcept { return diodeStage_; }
    const ToneStage& getToneStage() const noexcept { return this->toneNetwork(); }
    const VolumeStage& getVolumeStage() const noexcept { return volumeStage_; }

protected:
    DiodeStageOSBase* clippingStage() noexcept override { return &diodeStage_; }

    void setStageSampleRates (float sampleRate) override
    {
        gainStage_.setSampleRate (sampleRate);
        diodeStage_.setSampleRate (sampleRate);
        this->toneNetwork().setSampleRate (sampleRate);
        volumeStage_.setSampleRate (sampleRate);
    }

    void clearStages() override
    {
        gainStage_.clearState();
        diodeStage_.clearState();
        this->toneNetwork().clearState();
        volumeStage_.clearState();
    }

    void initialiseStages() override
    {
        gainStage_.initialise();
        diodeStage_.initialise();
        this->toneNetwork().initialise();
        volumeStage_.initialise();
    }

    void updateStages() override
    {
        gainStage_.update();
        this->toneNetwork().update();
        diodeStage_.update();
        volumeStage_.update();
    }

    void updateParameterStages() override
    {
        gainStage_.update();
        this->toneNetwork().update();
        volumeStage_.update();
    }

    void setDistortionPot (float value) noexcept override { gainStage_.setPotPosition (value); }
    void setTonePot (float value) noexcept override { this->toneNetwork().setPotPosition (value); }
    void setLevelTarget (float value) noexcept override { volumeStage_.setGain (value * levelFactor_); }
    void updateDistortionStage() override { gainStage_.update(); }
    void updateToneStage() override { this->toneNetwork().update(); }
    void updateLevelStage() override { volumeStage_.update(); }

    void processStagesStereo (float* left, float* right, int numSamples) override
    {
        gainStage_.processStereo (left, right, numSamples);
        diodeStage_.processStereo (left, right, numSamples);
        this->toneNetwork().processStereo (left, right, numSamples);
        volumeStage_.processStereo (left, right, numSamples);
    }

    void processStagesMono (float* samples, int numSamples) override
    {
        gainStage_.processMono (samples, numSamples);
        diodeStage_.processMono (samples, numSamples);
        this->toneNetwork().processMono (samples, numSamples);
        volumeStage_.processMono (samples, numSamples);
    }

private:
    const float levelFactor_;

    GainStage gainStage_;
    DiodeStage diodeStage_;
    VolumeStage volumeStage_;
};
