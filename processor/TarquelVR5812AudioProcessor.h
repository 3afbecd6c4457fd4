#pragma once

#include "dsp/crunchbox/CrunchBoxDistortion2.h"
#include "dsp/distortion3/Distortion3Distortion2.h"
#include "dsp/ds1/DS1Distortion2.h"
#include "dsp/rat/RatDistortion2.h"
#include "dsp/superlead/SuperLeadDistortion2.h"
#include "processor/ParameterInfo.h"
#include "processor/PatchLoadResult.h"
#include "processor/ProgramRecord.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <vector>

// Host view of the parameters: every load that rewrites the parameters (a program change, a
// preset load, an A/B switch, a state restore) must leave the host showing the values that play.
// JUCE's VST3 wrapper passes a parameter change to the host at once only on the plug-in's
// message thread; from any other thread it holds the value back for the next process call,
// where it would overwrite whatever the host set in between. A host calls its program change
// on its own UI thread, which on Linux is not the plug-in's message thread until an editor is
// open. So a load made on such a thread writes the parameters without the wrapper and then
// tells the host itself, through the component handler the wrapper hands over (the host's own
// edit calls, on the thread the host called from). On the message thread, and wherever no
// handler is known, the parameters notify the host as usual. The editor therefore needs no
// more than to run its loads and A/B switch on the message thread, through loadPatch and
// switchActiveChannel.
class TarquelVR5812AudioProcessor : public juce::AudioProcessor,
                                    public juce::VST3ClientExtensions,
                                    private juce::AudioProcessorParameter::Listener
{
public:
    static constexpr int numPrograms = 12;
    static constexpr int numParameters = 8;
    static constexpr int numModels = 5;

    enum ParameterIndex
    {
        onBypassIndex = 0,
        inputVolIndex,
        distortionTypeIndex,
        distortionIndex,
        toneIndex,
        levelIndex,
        dryWetIndex,
        oversamplingIndex
    };

    TarquelVR5812AudioProcessor();
    ~TarquelVR5812AudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override { return "Tarquel VR5812"; }

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using AudioProcessor::processBlock;

    bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    int getNumPrograms() override { return numPrograms; }
    int getCurrentProgram() override { return currentProgram_.load (std::memory_order_relaxed); }
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void getCurrentProgramStateInformation (juce::MemoryBlock& destData) override;
    void setCurrentProgramStateInformation (const void* data, int sizeInBytes) override;

    juce::int32 getAAXPluginIDForMainBusConfig (const juce::AudioChannelSet& mainInputLayout,
                                                const juce::AudioChannelSet& mainOutputLayout,
                                                bool idForAudioSuite) const override;

    //==============================================================================
    void initialisePrograms();
    juce::String getParameterInfoName (int index) const;
    const ParameterInfo* getParameterInfo (int index) const;

    void resyncModels (bool allModels);

    // The editor's A/B switch: makes the channel (0 = A, 1 = B) of the current program active
    // and writes its stored values into the parameters under suspension, as a program change
    // does, then raises valuesChanged_ and programChanged_ and tells the host.
    void switchActiveChannel (int channel);

    // VST3: the host's component handler, handed over by the wrapper (see the class comment).
    void setIComponentHandler (Steinberg::FUnknown* handler) override;

    juce::String getCurrentPresetName() const;
    juce::String getChannelPresetName (int channel) const;
    void setCurrentPresetName (const juce::String& name);

    ProgramRecord& getProgram (int index) { return programs_[(size_t)index]; }
    const ProgramRecord& getProgram (int index) const { return programs_[(size_t)index]; }
    ProgramRecord& getCurrentProgramRecord() { return programs_[(size_t)getCurrentProgram()]; }

    juce::RangedAudioParameter* getParameterObject (int index) const;

    // The model of a model index, or nullptr outside 0 to 4.
    ModuleModel* getModel (int index) noexcept;
    int getActiveModelIndex() const noexcept { return activeModel_.load (std::memory_order_relaxed); }
    int getSelectedModelIndex() const noexcept { return pendingModel_.load (std::memory_order_relaxed); }
    bool isModelCrossfading() const noexcept { return isCrossfading_; }
    float getCrossfadeGain() const noexcept { return crossfadeGain_; }
    float getBypassGain() const noexcept { return bypassGain_; }
    int getRampLength() const noexcept { return rampLength_; }
    bool isPrepared() const noexcept { return isPrepared_.load (std::memory_order_acquire); }
    bool areModelsInSync() const noexcept { return modelsInSync_.load (std::memory_order_relaxed); }
    void setModelsInSync (bool inSync) noexcept { modelsInSync_.store (inSync, std::memory_order_relaxed); }

    // The ramp length for a sample rate: 1024, 2048, 4096 or 8192 samples.
    static int rampLengthForSampleRate (double sampleRate) noexcept;

    //==============================================================================
    // "vornelPatch" documents: full state, current-program state and preset files.
    std::unique_ptr<juce::XmlElement> createPatch (bool isPresetFile) const;
    std::unique_ptr<juce::XmlElement> createCurrentProgramPatch() const;
    PatchLoadResult loadPatch (const juce::XmlElement* document, bool isPresetFile);
    bool loadCurrentProgramPatch (const juce::XmlElement* document);
    bool differsFromPatch (const juce::XmlElement* document) const;

    // Editor flags: set by the processor and the editor, cleared by the editor's timer.
    std::atomic<bool> programChanged_{false};
    std::atomic<bool> valuesChanged_{false};
    std::atomic<bool> abChanged_{false};

private:
    void parameterValueChanged (int index, float newValue) override;
    void parameterGestureChanged (int, bool) override {}

    void handleParameterChange (int index, float value);
    void forwardParameterUpdate (int index);
    void updateModelSelection();
    void updateOversampling();

    // Starts the crossfade that the parameter thread asked for; audio thread only, so a
    // model is never reset while a block runs through it.
    void startRequestedModelSwitch();
    // One block of at most blockSize_ samples.
    void processChunk (juce::AudioBuffer<float>& buffer);
    void growScratchBuffers (int numSamples);

    // How the parameter writes of one load reach the host (see the class comment).
    struct HostNotice
    {
        bool direct = false; // the processor tells the host itself once the load is done
        std::array<bool, numParameters> written{};
        std::array<float, numParameters> values{};
    };
    // Set on this thread while a host state is restored: the host re-reads every value after a
    // restore, and edit calls in the middle of one would read as the user's automation.
    static int& stateRestoreDepth() noexcept;
    static bool& inAudioCallback() noexcept;
    HostNotice beginHostNotice() const;
    void writeParameterForHost (HostNotice& notice, int index, float value);
    void finishHostNotice (const HostNotice& notice);
    void loadChannelWhileSuspended (HostNotice& notice, const ProgramRecord& program, int channel);
    void applyChannelToParameters (HostNotice& notice, const ProgramRecord& program, int channel);

    struct PatchProgram;
    void writeChannel (juce::XmlElement& parent, int program, int channel) const;
    void writeValueElement (juce::XmlElement& parent, int program, int channel, int index, int numSteps,
                            bool isDiscrete) const;
    void writeChannelValues (juce::XmlElement& parent, int program, int channel) const;
    void readChannelValues (const juce::XmlElement* first, PatchProgram& program, int channel) const;
    void applyValuesToParameters (const juce::XmlElement* first, HostNotice& notice);
    bool lookUpValueElement (const juce::XmlElement& element, int& numSteps, float& value) const;
    PatchLoadResult loadPresetPatch (const juce::XmlElement& document);
    PatchLoadResult restoreFullState (const juce::XmlElement& document);
    void commitPatchProgram (int index, const PatchProgram& program);
    int roundedChoice (const juce::RangedAudioParameter* parameter) const noexcept;
    bool onParameterIsOn() const noexcept;

    //==============================================================================
    std::unique_ptr<juce::XmlElement> lastStateXml_;
    int blockSize_ = 512;
    int allocatedBlockSize_ = 0;
    std::atomic<int> currentProgram_{0};
    std::array<ProgramRecord, numPrograms> programs_;
    std::vector<ParameterInfo> parameterInfos_;

    juce::AudioParameterBool* onBypass_ = nullptr;
    juce::AudioParameterFloat* inputVol_ = nullptr;
    juce::AudioParameterChoice* distortionType_ = nullptr;
    juce::AudioParameterFloat* distortion_ = nullptr;
    juce::AudioParameterFloat* tone_ = nullptr;
    juce::AudioParameterFloat* level_ = nullptr;
    juce::AudioParameterFloat* dryWet_ = nullptr;
    juce::AudioParameterChoice* oversampling_ = nullptr;

    std::atomic<bool> isPrepared_{false};
    std::atomic<bool> modelsInSync_{false};

    Distortion3Distortion2 distortion3Model_;
    DS1Distortion2 ds1Model_;
    SuperLeadDistortion2 superLeadModel_;
    CrunchBoxDistortion2 crunchBoxModel_;
    RatDistortion2 ratModel_;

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

    std::atomic<Steinberg::FUnknown*> componentHandler_{nullptr};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarquelVR5812AudioProcessor)
};
