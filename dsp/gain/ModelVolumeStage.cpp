/*
 * Each process call reads the target gain once and, if it differs from the last one seen, starts a
 * linear ramp toward it. nextGain then advances that ramp one step per frame inside
 * applyGainPerFrame.
 */
#include "dsp/gain/ModelVolumeStage.h"

#include "dsp/framework/GainRamp.h"
#include "dsp/framework/RampLength.h"

ModelVolumeStage::ModelVolumeStage()
{
    sampleRate_ = 44100.0f;
    rampLength_ = 0;
    ModelVolumeStage::clearState();
    ModelVolumeStage::initialise();
}

void ModelVolumeStage::setSampleRate (float sampleRate)
{
    sampleRate_ = sampleRate;
    rampLength_ = rampLengthForSampleRate (sampleRate);
    rampCounter_ = rampLength_; // a rate change ends any running ramp where it is
}

void ModelVolumeStage::initialise()
{
    rampCounter_ = 0;
    increment_ = 0.0f;
    currentGain_ = 0.0f;
    lastTarget_ = 0.0f;
}

void ModelVolumeStage::startRampIfTargetChanged() noexcept
{
    const float target = targetGain_.load (std::memory_order_relaxed);
    // An unchanged target leaves a running ramp alone.
    if (target == lastTarget_)
        return;

    // The ramp starts from the present gain, not from the old target. For example, at gain 0.5
    // turning to 1 over 2048 samples, each frame adds 0.5/2048, about 0.000244.
    rampCounter_ = 0;
    lastTarget_ = target;
    // With no ramp length yet this divides by zero, but no ramp can run to apply it.
    increment_ = (target - currentGain_) / (float)rampLength_;
}

float ModelVolumeStage::nextGain() noexcept
{
    if (rampCounter_ < rampLength_)
    {
        ++rampCounter_;
        // Nothing snaps at the end, so float rounding in the summed increments can leave the gain
        // slightly off the target.
        currentGain_ = increment_ + currentGain_;
    }
    return currentGain_;
}

void ModelVolumeStage::processStereo (float* left, float* right, int numSamples)
{
    startRampIfTargetChanged();
    applyGainPerFrame (left, right, numSamples, [this] { return nextGain(); });
}

void ModelVolumeStage::processMono (float* samples, int numSamples)
{
    startRampIfTargetChanged();
    applyGainPerFrame (samples, nullptr, numSamples, [this] { return nextGain(); });
}
