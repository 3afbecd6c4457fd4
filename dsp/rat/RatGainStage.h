#pragma once

#include "dsp/filters/FxSZBase.h"

#include <atomic>

// The op-amp gain network: non-inverting gain 1 + Zf / Zg, the Distortion pot (100 kilohm,
// audio taper) across 100 pF in the feedback, two RC legs to ground.
class RatGainStage : public FxSZBase3
{
public:
    RatGainStage() = default;

    void initialise() override { FxSZBase3::initialise(); }
    void update() override;

    // Any thread; takes effect at the next update.
    void setPotPosition (float position) noexcept
    {
        potPosition_.store (position, std::memory_order_relaxed);
    }
    float getPotPosition() const noexcept { return potPosition_.load (std::memory_order_relaxed); }

    // The analog prototype at a pot position, ascending powers of s.
    static void prototype (float potPosition, double* denominator, double* numerator) noexcept;

private:
    std::atomic<float> potPosition_{0.0f};
};
