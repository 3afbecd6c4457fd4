#pragma once

#include "dsp/filters/FxSZBase.h"

#include <atomic>

// The tone control: an RC low-pass of 3.3 nF against 1.5 kilohm plus the Tone pot
// (100 kilohm, reverse audio taper). Higher Tone is brighter.
class RatFilterStage : public FxSZBase1
{
public:
    RatFilterStage()
    {
        RatFilterStage::clearState();
        RatFilterStage::initialise();
    }

    void initialise() override
    {
        FxSZBase1::initialise();
        potPosition_.store (0.0f, std::memory_order_relaxed);
    }
    void update() override;
    void processStereo (float* left, float* right, int numSamples) override
    {
        FxSZBase1::processStereo (left, right, numSamples);
    }
    void processMono (float* samples, int numSamples) override
    {
        FxSZBase1::processMono (samples, numSamples);
    }

    // Any thread; takes effect at the next update.
    void setPotPosition (float position) noexcept
    {
        potPosition_.store (position, std::memory_order_relaxed);
    }
    float getPotPosition() const noexcept { return potPosition_.load (std::memory_order_relaxed); }

    // The resistance in ohms that sets the corner at a pot position.
    static double resistance (float potPosition) noexcept;

private:
    std::atomic<float> potPosition_{0.0f};
};
