/*
 * Ramps a gain linearly from its present value to each new target over rampLength_ samples and
 * lands exactly on the target at the last step. After initialise, the first target reached through
 * update or a process call is taken at once through jump_ instead of being ramped. A process call
 * reads the target once per block and starts a ramp only when the target changed. update restarts
 * a ramp whether or not the target changed.
 */
#include "dsp/gain/SmoothVolumeFx.h"

#include "dsp/framework/GainRamp.h"
#include "dsp/framework/RampLength.h"

SmoothVolumeFx::SmoothVolumeFx() = default;

void SmoothVolumeFx::setSampleRate (float sampleRate)
{
    sampleRate_ = sampleRate;
    rampLength_ = rampLengthForSampleRate (sampleRate);
}

void SmoothVolumeFx::reset()
{
    initialise();
}

void SmoothVolumeFx::initialise()
{
    // The last target survives, so an unchanged target does not restart a ramp by itself.
    jump_ = true;
    rampCounter_ = 0;
    currentGain_ = 0.0f;
    increment_ = 0.0f;
}

void SmoothVolumeFx::update()
{
    const float target = targetGain_.load (std::memory_order_relaxed);
    if (jump_)
    {
        currentGain_ = target;
        jump_ = false;
    }
    rampCounter_ = 0;
    // For example, going from 0.2 to 0.6 over 1024 samples, each frame adds 0.4/1024, about
    // 0.00039.
    increment_ = (1.0f / (float)rampLength_) * (target - currentGain_);
}

void SmoothVolumeFx::startRampIfTargetChanged() noexcept
{
    const float target = targetGain_.load (std::memory_order_relaxed);
    if (target == lastTarget_)
        return;

    // Only the first changed target after initialise jumps; every later one ramps from the present
    // gain.
    if (jump_)
    {
        currentGain_ = target;
        jump_ = false;
    }
    rampCounter_ = 0;
    lastTarget_ = target;
    increment_ = (1.0f / (float)rampLength_) * (target - currentGain_);
}

float SmoothVolumeFx::nextGain() noexcept
{
    if (rampCounter_ < rampLength_)
    {
        ++rampCounter_;
        currentGain_ = increment_ + currentGain_;
        // Land exactly on the target read at the start of the block.
        if (rampCounter_ == rampLength_)
            currentGain_ = lastTarget_;
    }
    return currentGain_;
}

void SmoothVolumeFx::processStereo (float* left, float* right, int numSamples)
{
    startRampIfTargetChanged();
    applyGainPerFrame (left, right, numSamples, [this] { return nextGain(); });
}

void SmoothVolumeFx::processMono (float* samples, int numSamples)
{
    startRampIfTargetChanged();
    applyGainPerFrame (samples, nullptr, numSamples, [this] { return nextGain(); });
}
