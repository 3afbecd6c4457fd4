#pragma once

#include "dsp/diode/DiodeStageOS.h"
#include "dsp/framework/ModuleModel.h"
#include "dsp/gain/SmoothVolumeFx.h"
#include "dsp/oversampling/OversamplingAlignment.h"

#include <atomic>
#include <memory>

// What all five pedal models share around their stage chain: the parameter mapping, the input
// gain and meter, the dry path delayed like the oversampled wet path, the dry/wet mix, the fade
// machine and the deferred oversampling switch. A model supplies its stages through the hooks
// below (ChainModel writes them over a declared chain) and calls initialiseModel() at the end of
// its constructor.
//
// Threads:
// - Audio side (processing, clear, reset, initialise, setSampleRate, setBlockSize,
//   applyAllParameters) owns the stages, the buffers and the fade machine.
// - Parameter side (setParameter, updateParameter, any thread, possibly two at once) only
//   stores atomics and publishes requests: stage targets go through the stages' own handovers,
//   on/off fades and oversampling switches are taken by the audio side at the start of its next
//   block, so a request is never lost to a fade that is running.
// - The deferred oversampling switch completes on the audio side alone: once the model has been
//   silent for 100 ms of samples at the current rate, it reloads the filters itself and fades
//   back in. No message loop is needed, so an offline render is deterministic and a host that
//   does not service a message thread still gets its sound back.
// A block longer than the prepared size is processed in chunks of that size, exactly as if the
// host had split it, so nothing grows on the audio thread.
class ModelFrame : public ModuleModel
{
public:
    enum FadeState : int
    {
        Bypassed = 0,
        FadingIn,
        Active,
        FadingOut,
        FadingInFromSilence,
        FadingOutToSilence,
        Silent
    };

    explicit ModelFrame (const char* modelName);
    ~ModelFrame() override;

    void setSampleRate (float sampleRate) override;
    void clearState() override;
    void initialise() override;
    void update() override;
    void processStereo (float* left, float* right, int numSamples) override;
    void processMono (float* samples, int numSamples) override;

    void setParameter (int index, float value) override;
    void updateParameter (int index) override;
    float getDefaultValue (int index) const override { return ModelParameter::getDefault (index); }
    juce::String getParameterName (int index) const override { return ModelParameter::getName (index); }
    void setBlockSize (int numSamples, bool reallocate) override;
    void allocateBuffers (int numSamples, bool reallocate) override;
    void applyAllParameters() override;

    // The seven cases of setParameter, without storing into the parameter array.
    void setOnState (bool on) noexcept;
    void setInputGain (float gain) noexcept;
    void setDistortion (float value) noexcept;
    void setTone (float value) noexcept;
    void setLevel (float value) noexcept;
    void setDryWet (float value) noexcept;
    void setOversamplingIndex (float value) noexcept;

    void updateOnOffFade() noexcept;
    void beginOversamplingChange() noexcept;

    // The chain alone (dry copy, input gain, meter, stages, mix), without the fade machine.
    void processChainStereo (float* left, float* right, int numSamples);
    void processChainMono (float* samples, int numSamples);

    // Meter values for the editor, any thread.
    float getInputLevel() const noexcept { return inputLevel_.load (std::memory_order_relaxed); }
    float getClipIndicator() const noexcept { return clipIndicator_.load (std::memory_order_relaxed); }

    // Inspection.
    int getFadeState() const noexcept { return fadeState_.load (std::memory_order_relaxed); }
    int getFadeLength() const noexcept { return fadeLength_.load (std::memory_order_relaxed); }
    float getWetGain() const noexcept { return wetGain_.load (std::memory_order_relaxed); }
    bool isSilenced() const noexcept { return silenced_.load (std::memory_order_relaxed); }
    bool isOn() const noexcept { return onState_.load (std::memory_order_relaxed); }
    int getOversamplingFactorIndex() const noexcept
    {
        return oversamplingFactorIndex_.load (std::memory_order_relaxed);
    }
    int getDryFactorIndex() const noexcept { return dryAlignment_.getActiveIndex(); }

    static int onOffFadeLength (float sampleRate) noexcept { return (int)(sampleRate * 0.0045f); }
    static int silenceFadeLength (float sampleRate) noexcept { return (int)((double)sampleRate * 0.25); }
    // Samples of silence before a pending oversampling switch reloads the filters (100 ms).
    static int silenceHoldLength (float sampleRate) noexcept { return (int)((double)sampleRate * 0.1); }

protected:
    // Runs the default parameters through setParameter, then clearState and initialise.
    void initialiseModel();

    // The model's clipping stage, or none while the model has no chain (it then passes audio).
    virtual DiodeStageOSBase* clippingStage() noexcept { return nullptr; }

    // The calls the frame forwards to every stage of the model, between its input gain and its
    // dry path. updateParameters updates the stages whose coefficients follow the stored
    // parameters: all but the clipping stage.
    enum class StageCall
    {
        setSampleRate,
        clearState,
        initialise,
        update,
        updateParameters
    };
    virtual void forEachStage (StageCall, float /*sampleRate*/) {}

    // Parameter side: the Distortion, Tone or Level pot's position into its stage, and that
    // stage's update.
    virtual void setPot (int /*parameter*/, float) noexcept {}
    virtual void updatePot (int /*parameter*/) {}

    // The stages on one block; right is null for mono.
    virtual void processStages (float*, float*, int) {}

    SmoothVolumeFx inputVolume_;
    OversamplingAlignment dryAlignment_;

private:
    enum OnOffRequest : int
    {
        noRequest = 0,
        requestOn,
        requestOff
    };

    bool chainReady() noexcept;
    void takeRequests() noexcept;
    void reloadWhileSilent() noexcept;
    void startFade (int state, float wetGain, float fadeGain) noexcept;
    void meterBlock (const float* left, const float* right, int numSamples) noexcept;
    void mixDry (float* samples, const float* dry, int numSamples) const noexcept;
    template <int Channels>
    void processChunked (float* left, float* right, int numSamples);
    template <int Channels>
    void processBlock (float* left, float* right, int numSamples);
    template <int Channels>
    void processChain (float* left, float* right, int numSamples);
    // A block's processStereo (Channels 2) or processMono on left alone.
    template <int Channels>
    static void processChannels (FxModuleBase& block, float* left, float* right, int numSamples);
    template <int Channels>
    void processFading (float* left, float* right, int numSamples, bool fadeIn);

    std::atomic<bool> silenced_{false};
    std::atomic<bool> onState_{true};
    std::atomic<bool> lastOnState_{true};
    std::atomic<float> inputGain_{1.0f};

    float meterDecay_ = 0.0f;
    std::atomic<float> inputLevel_{0.0f};
    std::atomic<float> clipIndicator_{0.0f};
    float clipHoldCounter_ = 1.0f;
    float clipHoldIncrement_ = 0.0f;

    std::unique_ptr<float[]> dryCopyL_;
    std::unique_ptr<float[]> dryCopyR_;
    std::atomic<float> distortionValue_{0.5f};
    std::atomic<float> toneValue_{0.5f};
    std::atomic<float> levelValue_{0.5f};
    std::atomic<float> dryWetValue_{1.0f};
    std::atomic<int> oversamplingFactorIndex_{0};

    std::unique_ptr<float[]> fadeBufferL_;
    std::unique_ptr<float[]> fadeBufferR_;
    std::atomic<int> fadeState_{Active};
    std::atomic<int> fadeLength_{0};
    std::atomic<float> fadeStep_{0.0f};
    std::atomic<float> wetGain_{1.0f};
    std::atomic<float> fadeGain_{0.0f};

    // Requests from the parameter thread, taken by the audio side.
    std::atomic<int> onOffRequest_{noRequest};
    std::atomic<unsigned> switchRequests_{0};

    // Audio side: the oversampling switch waiting for its reload, and the silence counted so far.
    unsigned switchRequestsTaken_ = 0;
    bool reloadPending_ = false;
    int silentSamples_ = 0;
};
