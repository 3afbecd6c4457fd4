#pragma once

#include "dsp/crunchbox/CrunchBoxDistortion2.h"
#include "dsp/distortion3/Distortion3Distortion2.h"
#include "dsp/ds1/DS1Distortion2.h"
#include "dsp/rat/RatDistortion2.h"
#include "dsp/superlead/SuperLeadDistortion2.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

// The five models and how the audio moves between them: a crossfade when the selected model
// changes, a ramp between the dry input and the models when the effect is switched on or off,
// and the scratch buffers both need. The parameter thread only records a model change; the
// audio thread starts it at the beginning of its next block, so a model is never reset while a
// block runs through it. Nothing here allocates or locks once prepared.
class ModelSwitcher
{
public:
    static constexpr int numModels = 5;

    // What a resync takes from the parameters: the on switch, the selected model, the
    // oversampling choice and the model parameters' normalised values (by ModelParameter
    // index; the OnBypass entry is not read, the models always run switched on).
    struct Settings
    {
        bool on = true;
        int modelIndex = 0;
        int oversamplingIndex = 0;
        std::array<float, ModelParameter::count> values{};
    };

    // The model of a model index, or nullptr outside 0 to 4.
    ModuleModel* getModel (int index) noexcept;

    // The ramp length for a sample rate: 1024, 2048, 4096 or 8192 samples.
    static int rampLengthForSampleRate (double sampleRate) noexcept;

    // Audio stopped. Sizes the scratch buffers and the models for blocks of up to blockSize
    // samples; call resync afterwards.
    void prepare (double sampleRate, int blockSize);

    // Audio stopped or suspended. Ends any crossfade or ramp: the selected model plays at once,
    // dry or wet as the on switch says, with the settings' values; allModels resets and loads
    // every model, otherwise only the selected one.
    void resync (const Settings& settings, bool allModels);

    // Parameter thread: a model parameter's value to every model, and its update to the
    // selected one.
    void setParameter (int modelParameter, float value);
    void updateParameter (int modelParameter);
    // Parameter thread: the model to crossfade to at the start of the next block.
    void requestModel (int index) noexcept;
    // Parameter thread: a new oversampling choice; the selected model follows when it changed.
    void setOversampling (int index);

    // Audio thread. The first numIns channels are the input (one or two read), the first
    // numOuts are written. A block longer than prepared runs as consecutive blocks of the
    // prepared size, exactly as if the host had split it, so the scratch buffers never grow here.
    void process (juce::AudioBuffer<float>& buffer, int numIns, int numOuts, bool on) noexcept;

    int getActiveModelIndex() const noexcept { return activeModel_.load (std::memory_order_relaxed); }
    int getSelectedModelIndex() const noexcept { return pendingModel_.load (std::memory_order_relaxed); }
    bool isCrossfading() const noexcept { return isCrossfading_; }
    float getCrossfadeGain() const noexcept { return crossfadeGain_; }
    float getBypassGain() const noexcept { return bypassGain_; }
    int getRampLength() const noexcept { return rampLength_; }
    int getBlockSize() const noexcept { return blockSize_; }

    // Blocks that ran while prepare or resync was writing the models. Their callers keep the
    // audio thread out (stopped or suspended), so this stays 0; a count above it is a load that
    // let a block through the models it was resetting.
    int getBlocksOverlappingResync() const noexcept
    {
        return overlappingBlocks_.load (std::memory_order_relaxed);
    }

private:
    void startRequestedModelSwitch() noexcept;
    void processChunk (juce::AudioBuffer<float>& buffer, int numIns, int numOuts, bool on) noexcept;
    void growScratchBuffers (int numSamples);

    Distortion3Distortion2 distortion3Model_;
    DS1Distortion2 ds1Model_;
    SuperLeadDistortion2 superLeadModel_;
    CrunchBoxDistortion2 crunchBoxModel_;
    RatDistortion2 ratModel_;

    int blockSize_ = 512;
    int allocatedBlockSize_ = 0;
    int rampLength_ = 2048;
    float rampLengthInverse_ = 1.0f / 2048.0f;
    juce::HeapBlock<float> dryBufferL_, dryBufferR_;
    bool isOn_ = true;
    int bypassRampCounter_ = 0;
    float bypassRampStep_ = 0.0f;
    float bypassGain_ = 1.0f;
    float bypassTarget_ = 1.0f;
    juce::HeapBlock<float> pendingInputL_, pendingInputR_;
    std::atomic<int> activeModel_{0};
    std::atomic<int> pendingModel_{0};
    std::atomic<int> requestedModel_{-1};
    bool isCrossfading_ = false;
    float crossfadeGain_ = 0.0f;
    float crossfadeStep_ = 0.0f;
    std::atomic<int> oversamplingIndex_{0};

    // Odd while prepare or resync writes the models; a block that sees it odd or changed has
    // overlapped one.
    std::atomic<unsigned int> resyncSequence_{0};
    std::atomic<int> overlappingBlocks_{0};
};
