#pragma once

#include "dsp/framework/DspBase.h"

#include <atomic>

// Output level of a pedal model: a linear ramp from the current gain to every new target,
// the first one included, so the output fades in from silence after initialise. There is
// no snap at the end of a ramp. No ramp runs before the first setSampleRate.
//
// Threads: setGain may run on any thread; everything else belongs to the audio side,
// which reads the target once at the start of each process call.
class ModelVolumeStage : public FxModuleBase
{
public:
    ModelVolumeStage();

    void setSampleRate (float sampleRate) override;
    void initialise() override;
    void processStereo (float* left, float* right, int numSamples) override;
    void processMono (float* samples, int numSamples) override;

    void setGain (float gain) noexcept { targetGain_.store (gain, std::memory_order_relaxed); }
    float getTargetGain() const noexcept { return targetGain_.load (std::memory_order_relaxed); }

private:
    void startRampIfTargetChanged() noexcept;
    // Advances the ramp by one frame and returns the gain for that frame.
    float nextGain() noexcept;

    std::atomic<float> targetGain_{0.0f};
    int rampCounter_ = 0;
    int rampLength_ = 0;
    float increment_ = 0.0f;
    float currentGain_ = 0.0f;
    float lastTarget_ = 0.0f;
};

// One class per model, so each model owns a block of its own type.
class RatVolumeStage : public ModelVolumeStage
{
};

class Distortion3VolumeStage : public ModelVolumeStage
{
};

class DS1VolumeStage : public ModelVolumeStage
{
};

class CrunchBoxVolumeStage : public ModelVolumeStage
{
};
