#pragma once

#include "dsp/framework/DspBase.h"

#include <atomic>
#include <cstdint>

// Linear gain ramp. The first target after initialise is taken at once; later targets
// are reached over the ramp length and landed on exactly.
//
// Threads: setGain may run on any thread; everything else belongs to the audio side,
// which reads the target once at the start of each process call.
class SmoothVolumeFx : public FxModuleBase
{
public:
    SmoothVolumeFx();

    void setSampleRate (float sampleRate) override;
    void reset() override;
    void clearState() override {}
    void initialise() override;
    void update() override;
    void processStereo (float* left, float* right, int numSamples) override;
    void processMono (float* samples, int numSamples) override;

    void setGain (float gain) noexcept { targetGain_.store (gain, std::memory_order_relaxed); }

private:
    void startRampIfTargetChanged() noexcept;
    // Advances the ramp by one frame and returns the gain for that frame.
    float nextGain() noexcept;

    float currentGain_ = 0.0f;
    std::atomic<float> targetGain_{0.0f};
    float lastTarget_ = -1.0f;
    float increment_ = 0.0f;
    std::int16_t rampCounter_ = 0;
    bool jump_ = true;
    int rampLength_ = 2048;
};
