#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

// The block framework every audio block and pedal model is built on. Operations are
// named by role; a model forwards each of them to its member blocks.
class DspBase
{
public:
    DspBase() = default;
    virtual ~DspBase() = default;

    DspBase (const DspBase&) = delete;
    DspBase& operator= (const DspBase&) = delete;

    virtual void setSampleRate (float sampleRate) { sampleRate_ = sampleRate; }
    virtual float getSampleRate() const { return sampleRate_; }
    virtual juce::String getName() const
    {
        return blockName_ != nullptr ? juce::String (blockName_) : juce::String();
    }

    virtual void reset()
    {
        clearState();
        initialise();
    }

    // Histories, delay lines and table state.
    virtual void clearState() {}
    virtual void clear() { clearState(); }
    // Coefficients, gains, ramps and flags to their start values.
    virtual void initialise() {}
    // Derived coefficients from the block's current settings.
    virtual void update() {}

protected:
    float sampleRate_ = 44100.0f;
    const char* blockName_ = nullptr;
};

// A block that processes caller-owned float buffers in place.
class FxModuleBase : public DspBase
{
public:
    FxModuleBase() { blockName_ = "FxModuleBase"; }

    virtual void processStereo (float* left, float* right, int numSamples) = 0;
    virtual void processMono (float* samples, int numSamples) = 0;
};

// A block that processes one double sample (per channel) at a time, in place.
class ModuleBase : public DspBase
{
public:
    ModuleBase() { blockName_ = "ModuleBase"; }

    virtual void processSampleStereo (double& left, double& right) = 0;
    virtual void processSampleMono (double& sample) = 0;
};

// A parameterised effect: normalised parameters plus the block size its buffers serve.
// Parameters are written on the parameter thread and read on the audio thread, hence atomic.
class FxBase : public FxModuleBase
{
public:
    virtual void setParameter (int index, float value) = 0;
    virtual void updateParameter (int index) = 0;
    virtual float getDefaultValue (int index) const = 0;
    virtual juce::String getParameterName (int index) const = 0;
    virtual void setBlockSize (int numSamples, bool reallocate) = 0;
    virtual void allocateBuffers (int numSamples, bool reallocate) = 0;
    virtual void applyAllParameters() = 0;

    int getNumParameters() const { return numParameters_; }
    int getBlockSize() const { return blockSize_; }

    float getParameter (int index) const
    {
        return juce::isPositiveAndBelow (index, numParameters_)
                   ? parameters_[(size_t)index].load (std::memory_order_relaxed)
                   : 0.0f;
    }

protected:
    std::unique_ptr<std::atomic<float>[]> parameters_;
    int numParameters_ = 0;
    int blockSize_ = 0;
};
