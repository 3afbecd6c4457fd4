#pragma once

#include "processor/HostNotifier.h"
#include "processor/ModelSwitcher.h"
#include "processor/ProgramBank.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

// Loads (program change, full and current-program state, preset, A/B switch) come from the host's
// threads and the editor at once. They run one at a time under loadLock_, which loads, reads of the
// programs and prepareToPlay take, never the audio thread; processing stays suspended from a load's
// first parameter write until its models are resynchronised. Every value a load writes is the
// parameter's own: within 0 to 1 and on its steps, whatever a stored program holds; a host's value
// of a stepped parameter (the on/off switch, the choices) is stored in the program on the step it
// plays. How and when the host learns a load's values, by who started it, is the HostNotifier's:
// never while loadLock_ is held, so a host whose edit handling waits for another of its threads
// that wants our state (an autosave) never waits on the load that called it. The editor's reads of
// the programs for a save or a compare, and its A/B copy, take the lock too, so they see a whole
// program, never one a load has half written.
//
// The programs and their documents live in a ProgramBank, the models and the audio between
// them in a ModelSwitcher, the host's notices in a HostNotifier; this class ties them to the
// parameters and the host.
class TarquelVR5812AudioProcessor : public juce::AudioProcessor,
                                    public juce::VST3ClientExtensions,
                                    private juce::AudioProcessorParameter::Listener
{
public:
    static constexpr int numPrograms = ProgramBank::numPrograms;
    static constexpr int numParameters = ProgramBank::numParameters;
    static constexpr int numModels = ModelSwitcher::numModels;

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
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using AudioProcessor::processBlockBypassed;

    bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    int getNumPrograms() override { return numPrograms; }
    int getCurrentProgram() override { return bank_.getCurrentProgram(); }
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
    juce::String getParameterInfoName (int index) const { return bank_.getParameterInfoName (index); }
    const ParameterInfo* getParameterInfo (int index) const { return bank_.getParameterInfo (index); }

    void resyncModels (bool allModels);

    // The editor's A/B switch: makes the channel (0 = A, 1 = B) of the current program active
    // and writes its stored values into the parameters under suspension, as a program change
    // does, then raises valuesChanged_ and programChanged_ and tells the host.
    void switchActiveChannel (int channel);

    // VST3: the host's component handler, handed over by the wrapper (see HostNotifier).
    void setIComponentHandler (Steinberg::FUnknown* handler) override;

    juce::String getCurrentPresetName() const { return bank_.getCurrentPresetName(); }
    juce::String getChannelPresetName (int channel) const { return bank_.getChannelPresetName (channel); }
    void setCurrentPresetName (const juce::String& name);

    // The editor's A/B copy: the current program's stored values of one channel (0 = A, 1 = B)
    // become the other channel's. The parameters and the host are left as they are.
    void copyChannelToOther (int source);

    ProgramRecord& getProgram (int index) { return bank_.getProgram (index); }
    const ProgramRecord& getProgram (int index) const { return bank_.getProgram (index); }
    ProgramRecord& getCurrentProgramRecord() { return bank_.getCurrentProgramRecord(); }

    juce::RangedAudioParameter* getParameterObject (int index) const;

    // The model of a model index, or nullptr outside 0 to 4.
    ModuleModel* getModel (int index) noexcept { return switcher_.getModel (index); }
    int getActiveModelIndex() const noexcept { return switcher_.getActiveModelIndex(); }
    int getSelectedModelIndex() const noexcept { return switcher_.getSelectedModelIndex(); }
    bool isModelCrossfading() const noexcept { return switcher_.isCrossfading(); }
    float getCrossfadeGain() const noexcept { return switcher_.getCrossfadeGain(); }
    float getBypassGain() const noexcept { return switcher_.getBypassGain(); }
    int getRampLength() const noexcept { return switcher_.getRampLength(); }
    bool isPrepared() const noexcept { return isPrepared_.load (std::memory_order_acquire); }
    bool areModelsInSync() const noexcept { return modelsInSync_.load (std::memory_order_relaxed); }
    void setModelsInSync (bool inSync) noexcept { modelsInSync_.store (inSync, std::memory_order_relaxed); }
    // Blocks that ran through models a load or prepare was resetting; 0 when loads keep the
    // audio thread out as they must.
    int getBlocksOverlappingResync() const noexcept { return switcher_.getBlocksOverlappingResync(); }

    // The ramp length for a sample rate: 1024, 2048, 4096 or 8192 samples.
    static int rampLengthForSampleRate (double sampleRate) noexcept
    {
        return ModelSwitcher::rampLengthForSampleRate (sampleRate);
    }

    //==============================================================================
    // "vornelPatch" documents: full state, current-program state and preset files.
    // Each reads or loads a whole program under loadLock_.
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

    void writeParameterForHost (HostNotifier::Load& load, int index, float value);
    class ScopedSuspension;
    void loadProgram (HostNotifier::Load& load, int index);
    void loadChannelWhileSuspended (HostNotifier::Load& load, const ProgramRecord& program, int channel);
    void applyChannelToParameters (HostNotifier::Load& load, const ProgramRecord& program, int channel);
    PatchLoadResult loadPresetPatch (HostNotifier::Load& load, const juce::XmlElement& document);
    PatchLoadResult applyPatch (HostNotifier::Load& load, const juce::XmlElement& document,
                                bool isPresetFile);
    bool applyCurrentProgramPatch (HostNotifier::Load& load, const juce::XmlElement* document);
    ModelSwitcher::Settings currentModelSettings() const noexcept;
    int roundedChoice (const juce::RangedAudioParameter* parameter) const noexcept;
    bool onParameterIsOn() const noexcept;

    //==============================================================================
    // Held by a loading thread for its whole load, and while the programs are read or the models
    // prepared; never while the host is called.
    mutable juce::CriticalSection loadLock_;
    int suspensionDepth_ = 0; // guarded by loadLock_

    std::unique_ptr<juce::XmlElement> lastStateXml_; // guarded by loadLock_

    ProgramBank bank_;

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

    ModelSwitcher switcher_;

    std::unique_ptr<HostNotifier> notifier_; // made once the parameters are

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarquelVR5812AudioProcessor)
};
