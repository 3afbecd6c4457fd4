#pragma once

#include "processor/ModelSwitcher.h"
#include "processor/ProgramBank.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

// Host view of the parameters: every load that rewrites the parameters (a program change, a
// preset load, an A/B switch, a state restore) must leave the host showing the values that play.
// JUCE's VST3 wrapper turns a parameter's listener calls into the host's edit calls (performEdit)
// at once only on the plug-in's message thread; from any other thread it keeps the value for the
// output of the next process call. A host reads performEdit as the user's edit: it records it as
// automation and may apply it again in a later block, into whatever program plays by then. So how
// a load tells the host depends on who started it:
// - The user's loads (the editor's preset load and A/B switch) are edits. On the message thread
//   the parameters' listeners and the processor's listeners (the wrapper among them) hear them as
//   after a notifying write. Off it, where the wrapper would hold them back for the next block,
//   the processor makes the host's own edit calls through the component handler the wrapper hands
//   over, on the thread the host called from.
// - A change the host started (its program change, its state restore) only needs the host to
//   learn the values, never as an edit. A program change off the message thread reaches the
//   listeners, which the wrapper keeps for the next block's output; on the message thread, where
//   the listeners would make edits, nothing is sent at once. A restore reaches the listeners (the
//   wrapper ignores what it hears inside a restore). After either, the next block announces the
//   value every parameter holds by then, which the wrapper sends with that block's output in
//   place of anything it kept from before: a program's value the host has set since (the host's
//   own value goes out, not the program's), or a value kept before a restore (it never goes out
//   and comes back into the restored program).
// Every value a load writes or sends is the parameter's own: within 0 to 1 and on its steps,
// whatever a stored program holds. A host's value of a stepped parameter (the on/off switch, the
// choices) is stored in the program on the step it plays.
//
// Loads (program change, full and current-program state, preset, A/B switch) come from the host's
// threads and the editor at once. They run one at a time under loadLock_, which loads, reads of
// the programs and prepareToPlay take, never the audio thread; processing stays suspended from a
// load's first parameter write until its models are resynchronised. Under the lock a load sets the
// parameters, the programs and the models, and before letting go it publishes, numbered, the value
// it gave each parameter it wrote; only once the lock is released does it tell the host, whichever
// road it takes. So a host whose edit handling waits for another of its threads that wants our
// state (an autosave) never waits on the load that called it. Two loads on two threads can tell the
// host in either order, and a host sends what it heard last back with its next block, into the
// current program: so a notice sends the newest published values, starts over as soon as a newer
// load publishes, and ends only after a whole round that no newer load overtook. Whatever order the
// notices reach the host in, the last value it hears of each parameter is what the newest load that
// wrote it gave it. The editor's reads of the programs for a save or a compare, and its A/B copy,
// take the lock too, so they see a whole program, never one a load has half written.
//
// The programs and their documents live in a ProgramBank, the models and the audio between
// them in a ModelSwitcher; this class ties them to the parameters and the host.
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

    // VST3: the host's component handler, handed over by the wrapper (see the class comment).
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

    // Who started a load, which decides how the host learns of it (see the class comment).
    enum class LoadOrigin
    {
        user,
        hostProgramChange,
        hostRestore
    };
    // How the parameter writes of one load reach the host (see the class comment): which parameters
    // the load wrote, sent once the lock is released with the newest values published for them.
    struct HostNotice
    {
        enum class Road
        {
            listeners,        // the parameters' and the processor's listeners, the wrapper among them
            componentHandler, // the host's edit calls
            nextBlock         // only the announcement of the next block
        };
        Road road = Road::listeners;
        bool announceInNextBlock = false; // the next block also announces every value once
        std::array<std::optional<float>, numParameters> written{};

        bool wroteAny() const noexcept
        {
            return std::any_of (written.begin(), written.end(), [] (const auto& v) { return v.has_value(); });
        }
    };
    // The value the newest load that wrote a parameter gave it, and the number of the newest load.
    struct PublishedValues
    {
        juce::uint64 load = 0;
        std::array<float, numParameters> values{};
    };
    class ScopedLoad;
    static bool& inAudioCallback() noexcept;
    // The value this thread is passing on to a parameter's listeners after a load: the processor
    // took it under loadLock_ already, and must not take it again.
    struct Announcement
    {
        const juce::AudioProcessorParameter* parameter = nullptr;
        float value = 0.0f;
    };
    static Announcement& announcement() noexcept;
    HostNotice beginHostNotice (LoadOrigin origin) const;
    void writeParameterForHost (HostNotice& notice, int index, float value);
    void publishHostNotice (const HostNotice& notice);
    PublishedValues readPublishedValues() const;
    void finishHostNotice (const HostNotice& notice);
    void announceValuesInBlock();
    class ScopedSuspension;
    void loadProgram (HostNotice& notice, int index);
    void loadChannelWhileSuspended (HostNotice& notice, const ProgramRecord& program, int channel);
    void applyChannelToParameters (HostNotice& notice, const ProgramRecord& program, int channel);
    PatchLoadResult loadPresetPatch (HostNotice& notice, const juce::XmlElement& document);
    PatchLoadResult applyPatch (HostNotice& notice, const juce::XmlElement& document, bool isPresetFile);
    bool applyCurrentProgramPatch (HostNotice& notice, const juce::XmlElement* document);
    ModelSwitcher::Settings currentModelSettings() const noexcept;
    int roundedChoice (const juce::RangedAudioParameter* parameter) const noexcept;
    bool onParameterIsOn() const noexcept;

    //==============================================================================
    // Held by a loading thread for its whole load, and while the programs are read or the models
    // prepared; never while the host is called.
    mutable juce::CriticalSection loadLock_;
    int suspensionDepth_ = 0; // guarded by loadLock_

    std::unique_ptr<juce::XmlElement> lastStateXml_; // guarded by loadLock_

    // Written by loads under loadLock_ and publishedLock_, read by notices under publishedLock_
    // alone, which is never held while the host is called.
    mutable std::mutex publishedLock_;
    PublishedValues published_;
    std::atomic<juce::uint64> publishedLoad_{0}; // published_.load, for a notice's quick checks
    std::atomic<bool> announceInNextBlock_{false};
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

    std::atomic<Steinberg::FUnknown*> componentHandler_{nullptr};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarquelVR5812AudioProcessor)
};
