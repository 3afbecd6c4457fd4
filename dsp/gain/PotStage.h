#pragma once

#include <atomic>

// A filter stage driven by one pot. The owning model writes the position on the parameter
// thread; the stage's update reads it once, on whichever thread runs the update.
template <typename Filter>
class PotStage : public Filter
{
public:
    void setPotPosition (float position) noexcept
    {
        potPosition_.store (position, std::memory_order_relaxed);
    }
    float getPotPosition() const noexcept { return potPosition_.load (std::memory_order_relaxed); }

private:
    std::atomic<float> potPosition_{0.0f};
};

// A pot stage whose pot returns to 0 on every initialise; the model re-applies its stored
// position before the next update.
template <typename Filter>
class ResettingPotStage : public PotStage<Filter>
{
public:
    void initialise() override
    {
        this->setPotPosition (0.0f);
        Filter::initialise();
    }
};
