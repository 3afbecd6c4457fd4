#pragma once

#include "dsp/filters/FxSZBase.h"

#include <atomic>

// First-order network of the Lead circuit that holds both the 5 kilohm Tone pot and the
// 100 kilohm Level pot, so a Level change glides along the coefficient ramp. Both pots
// return to 0 on initialise; the model re-applies them before the next update.
class SuperLeadToneStage : public FxSZBase1
{
public:
    void initialise() override;
    void update() override;

    void setTonePotPosition (float position) noexcept
    {
        tonePotPosition_.store (position, std::memory_order_relaxed);
    }
    void setLevelPotPosition (float position) noexcept
    {
        levelPotPosition_.store (position, std::memory_order_relaxed);
    }
    float getTonePotPosition() const noexcept { return tonePotPosition_.load (std::memory_order_relaxed); }
    float getLevelPotPosition() const noexcept { return levelPotPosition_.load (std::memory_order_relaxed); }

private:
    std::atomic<float> tonePotPosition_{0.0f};
    std::atomic<float> levelPotPosition_{0.0f};
};
