#include "editor/PluginFolders.h"
#include "editor/TarquelVR5812AudioProcessorEditor.h"
#include "processor/TarquelVR5812AudioProcessor.h"

#include "../editor/TemporaryFolder.h"
#include "HostEditHandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace
{
using Processor = TarquelVR5812AudioProcessor;

// The editor's A/B switch: the other channel of the current program becomes active.
void switchChannel (TarquelVR5812AudioProcessor& processor)
{
    processor.switchActiveChannel (1 - processor.getCurrentProgramRecord().getActiveChannel());
}

// A value for a parameter as the plug-in could hold it: a whole choice, an on/off or any level.
float randomValue (juce::Random& random, int index)
{
    switch (index)
    {
        case Processor::onBypassIndex:
            return random.nextBool() ? 1.0f : 0.0f;
        case Processor::distortionTypeIndex:
            return (float)random.nextInt (5) / 4.0f;
        case Processor::oversamplingIndex:
            return (float)random.nextInt (4) / 3.0f;
        default:
            return random.nextFloat();
    }
}

// Full and current-program state blocks, as a host keeps them, of a few different banks.
struct HostStates
{
    std::vector<juce::MemoryBlock> full, currentProgram;
};

HostStates makeHostStates()
{
    Processor source;
    juce::Random random (7);
    HostStates states;
    for (int bank = 0; bank < 4; ++bank)
    {
        for (int p = 0; p < Processor::numPrograms; ++p)
        {
            auto& program = source.getProgram (p);
            program.setActiveChannel (random.nextInt (2));
            for (int channel = 0; channel < ProgramRecord::numChannels; ++channel)
                for (int j = 0; j < Processor::numParameters; ++j)
                    program.setValue (channel, j, randomValue (random, j));
        }
        source.setCurrentProgram (random.nextInt (Processor::numPrograms));
        source.getStateInformation (states.full.emplace_back());
        source.getCurrentProgramStateInformation (states.currentProgram.emplace_back());
    }
    return states;
}

// Once the loads are over, the parameters and the selected model show the current program's
// active channel: no load wrote half of one channel and half of another.
void expectTheCurrentChannelPlays (Processor& processor)
{
    const auto& program = processor.getCurrentProgramRecord();
    const auto channel = program.getActiveChannel();
    for (int j = 0; j < Processor::numParameters; ++j)
    {
        const auto* parameter = processor.getParameterObject (j);
        const auto stored = program.getValue (channel, j);
        EXPECT_EQ (parameter->getValue(), parameter->convertTo0to1 (parameter->convertFrom0to1 (stored)))
            << j;
    }
    EXPECT_EQ (processor.getSelectedModelIndex(),
               (int)processor.getParameterObject (Processor::distortionTypeIndex)
                   ->convertFrom0to1 (program.getValue (channel, Processor::distortionTypeIndex)));
    EXPECT_TRUE (processor.areModelsInSync());
    EXPECT_FALSE (processor.isSuspended());
}

// The values one channel plays: each parameter's own value for what the channel stores.
using PlayedValues = std::array<float, Processor::numParameters>;

PlayedValues playedValues (const Processor& processor, const ProgramRecord& program, int channel)
{
    PlayedValues values{};
    for (int j = 0; j < Processor::numParameters; ++j)
    {
        const auto* parameter = processor.getParameterObject (j);
        values[(size_t)j] =
            parameter->convertTo0to1 (parameter->convertFrom0to1 (program.getValue (channel, j)));
    }
    return values;
}

void addEveryChannel (const Processor& processor, std::vector<PlayedValues>& channels)
{
    for (int p = 0; p < Processor::numPrograms; ++p)
        for (int channel = 0; channel < ProgramRecord::numChannels; ++channel)
            channels.push_back (playedValues (processor, processor.getProgram (p), channel));
}

// Every value the host hears of a load, on either road (the edit calls of its component handler,
// or the processor's listeners, as the wrapper), by the thread that made the load: a load tells
// the host on its own thread, once its lock is released, so what one thread hears between the
// start and the end of its load is what that load wrote.
class HeardLoads : public HostHearingParameters
{
public:
    explicit HeardLoads (const Processor& processorIn)
        : HostHearingParameters (processorIn)
    {
    }

    using Load = std::vector<std::pair<int, float>>; // parameter index and value, in the order heard

    void startLoad()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        current[std::this_thread::get_id()].clear();
    }

    void finishLoad()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        auto& load = current[std::this_thread::get_id()];
        if (!load.empty())
            finished.push_back (std::move (load));
        load.clear();
    }

    std::vector<Load> takeFinished() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return finished;
    }

    // The last value heard of each parameter, on either road.
    std::array<std::optional<float>, Processor::numParameters> lastHeard() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return last;
    }

    std::atomic<int> edits{0}, listenerCalls{0};

private:
    void hear (int index, float value, bool throughHandler) override
    {
        ++(throughHandler ? edits : listenerCalls);
        const std::lock_guard<std::mutex> lock (mutex);
        current[std::this_thread::get_id()].emplace_back (index, value);
        last[(size_t)index] = value;
    }

    mutable std::mutex mutex;
    std::array<std::optional<float>, Processor::numParameters> last;
    std::map<std::thread::id, Load> current;
    std::vector<Load> finished;
};

// What the loads sent the host: every value one that a known channel holds for that parameter (a
// load sends its own values or a newer load's, never a value from nowhere), and the last value
// the host heard of each parameter the one that plays, whatever order the notices arrived in.
void expectTheHostEndsWithWhatPlays (const HeardLoads& heard, const Processor& processor,
                                     const std::vector<PlayedValues>& knownChannels)
{
    int unknown = 0;
    for (const auto& load : heard.takeFinished())
        for (const auto& [index, value] : load)
            if (std::none_of (knownChannels.begin(), knownChannels.end(),
                              [index = index, value = value] (const PlayedValues& channel)
                              { return channel[(size_t)index] == value; }))
                ++unknown;
    EXPECT_EQ (unknown, 0) << "values heard that no load could have written";

    const auto last = heard.lastHeard();
    for (int j = 0; j < Processor::numParameters; ++j)
    {
        ASSERT_TRUE (last[(size_t)j].has_value()) << j;
        EXPECT_EQ (*last[(size_t)j], processor.getParameterObject (j)->getValue()) << j;
    }
}

juce::Button& editorButton (juce::Component& editor, const juce::String& name)
{
    for (auto* child : editor.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && child->getName() == name)
            return *button;

    ADD_FAILURE() << "no button " << name;
    throw std::runtime_error ("missing button");
}

// A block as the host wrappers run it: inside the callback lock; the processor outputs silence
// while suspended.
bool processBlockIsFinite (Processor& processor, juce::AudioBuffer<float>& buffer, float& phase)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i, phase += 0.05f)
    {
        buffer.setSample (0, i, 0.5f * std::sin (phase));
        buffer.setSample (1, i, 0.5f * std::cos (phase));
    }

    juce::MidiBuffer midi;
    {
        const juce::ScopedLock lock (processor.getCallbackLock());
        processor.processBlock (buffer, midi);
    }

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (!std::isfinite (buffer.getSample (c, i)))
                return false;
    return true;
}
} // namespace

// The audio thread processes while other threads do what hosts and the editor do: automate
// every parameter, switch types and oversampling, change programs, switch A/B channels, load
// and save presets and host state, while the message thread runs. Run under ThreadSanitizer it
// proves the hand-overs; in a plain build it checks the output stays finite.
TEST (ProcessorStress, ConcurrentParameterTypeAndProgramChangesWhileProcessing)
{
    // This thread is the message thread (below).
    const juce::ScopedJuceInitialiser_GUI messageThread;
    TarquelVR5812AudioProcessor processor;
    processor.setRateAndBufferSizeDetails (44100.0, 256);
    processor.prepareToPlay (44100.0, 256);

    std::atomic<bool> running{true};
    std::atomic<bool> finite{true};
    std::atomic<int> blocks{0};
    std::atomic<int> writersDone{0};

    // Writers keep going until the audio thread has run enough blocks to overlap them.
    const auto writersGoOn = [&] (int step) { return step < 2000 || blocks.load() < 2000; };

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            float phase = 0.0f;
            while (running.load())
            {
                for (int i = 0; i < 256; ++i, phase += 0.05f)
                {
                    buffer.setSample (0, i, 0.5f * std::sin (phase));
                    buffer.setSample (1, i, 0.5f * std::cos (phase));
                }

                // The host wrappers call processBlock inside the callback lock.
                const juce::ScopedLock lock (processor.getCallbackLock());
                processor.processBlock (buffer, midi);

                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 256; ++i)
                        if (!std::isfinite (buffer.getSample (c, i)))
                            finite = false;
                ++blocks;
            }
        });

    std::thread automation (
        [&]
        {
            juce::Random random (1);
            for (int step = 0; writersGoOn (step); ++step)
                processor.getParameterObject (random.nextInt (8))->setValueNotifyingHost (random.nextFloat());
            ++writersDone;
        });

    std::thread editor (
        [&]
        {
            juce::Random random (2);
            for (int step = 0; writersGoOn (step); ++step)
            {
                processor.getParameterObject (TarquelVR5812AudioProcessor::distortionTypeIndex)
                    ->setValueNotifyingHost ((float)random.nextInt (5) / 4.0f);
                processor.getParameterObject (TarquelVR5812AudioProcessor::oversamplingIndex)
                    ->setValueNotifyingHost ((float)random.nextInt (4) / 3.0f);
                if (step % 10 == 0)
                    processor.setCurrentProgram (random.nextInt (12));
                if (step % 10 == 5)
                    switchChannel (processor);
                if (step % 25 == 0)
                {
                    const auto preset = processor.createPatch (true);
                    processor.getParameterObject (TarquelVR5812AudioProcessor::toneIndex)
                        ->setValueNotifyingHost (random.nextFloat());
                    juce::ignoreUnused (processor.differsFromPatch (preset.get()));
                    processor.loadPatch (preset.get(), true);
                }
                if (step % 50 == 0)
                {
                    juce::MemoryBlock state;
                    processor.getStateInformation (state);
                    processor.setStateInformation (state.getData(), (int)state.getSize());
                    processor.getCurrentProgramStateInformation (state);
                    processor.setCurrentProgramStateInformation (state.getData(), (int)state.getSize());
                }
                processor.getCurrentPresetName();
                processor.programChanged_ = false;
                processor.valuesChanged_ = false;
                juce::ignoreUnused (processor.getActiveModelIndex());
            }
            ++writersDone;
        });

    // A message loop, as in a host; the loads above run on other threads.
    while (writersDone.load() < 2)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    automation.join();
    editor.join();
    running = false;
    audio.join();

    EXPECT_TRUE (finite.load());
}

// Hosts restore a project on a loader thread while their UI restores a program, and the editor
// loads presets and switches A/B on the message thread, all while the audio thread plays. Loads
// run one at a time and the audio thread is kept out of every one: no block runs through a model
// a load is resetting (ThreadSanitizer reports any race), the output stays finite, and when all
// is done the current channel plays and is what the host heard last. The run is bounded in time, so it stays
// short under a sanitizer on a small machine.
TEST (ProcessorStress, HostLoadsAndEditorLoadsRunOneAtATimeWhileProcessing)
{
    const juce::ScopedJuceInitialiser_GUI messageThread; // this thread is the message thread
    const TemporaryHome home ("TarquelStressTest");
    ASSERT_TRUE (home.getFolder().isDirectory());
    PluginFolders::setCommonApplicationDataOverride (home.getFolder().getChildFile ("common"));

    const auto states = makeHostStates();
    Processor processor;
    processor.setRateAndBufferSizeDetails (44100.0, 256);
    processor.prepareToPlay (44100.0, 256);

    // A preset folder for the editor's arrows to step through.
    juce::Random random (3);
    for (int k = 0; k < 4; ++k)
    {
        for (int j = 0; j < Processor::numParameters; ++j)
            processor.getParameterObject (j)->setValueNotifyingHost (randomValue (random, j));
        const auto file =
            PluginFolders::userPresetFolder().getChildFile ("Preset " + juce::String (k) + ".tvrp");
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (processor.createPatch (true)->writeTo (file));
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    auto* panel = dynamic_cast<TarquelVR5812AudioProcessorEditor*> (editor.get());
    ASSERT_NE (panel, nullptr);
    panel->stopTimer(); // this thread ticks it

    // Every channel a load can write: those of the bank as it stands, of the host's states and of
    // the presets in the folder.
    std::vector<PlayedValues> knownChannels;
    addEveryChannel (processor, knownChannels);
    {
        Processor reader;
        for (const auto& state : states.full)
        {
            reader.setStateInformation (state.getData(), (int)state.getSize());
            addEveryChannel (reader, knownChannels);
        }
        for (const auto& state : states.currentProgram)
        {
            reader.setCurrentProgramStateInformation (state.getData(), (int)state.getSize());
            addEveryChannel (reader, knownChannels);
        }
        for (const auto& file :
             PluginFolders::userPresetFolder().findChildFiles (juce::File::findFiles, true, "*.tvrp"))
        {
            const auto preset = juce::parseXML (file);
            ASSERT_NE (preset, nullptr) << file.getFullPathName();
            reader.loadPatch (preset.get(), true);
            const auto& program = reader.getCurrentProgramRecord();
            knownChannels.push_back (playedValues (reader, program, program.getActiveChannel()));
        }
    }

    // The host hears its own program changes and state restores, the editor's loads and the blocks'
    // announcements through the processor's listeners; none of them is an edit through its
    // component handler (the editor's loads run on the message thread, where the wrapper makes
    // the edits of what it hears).
    HeardLoads heard (processor);
    processor.setIComponentHandler (&heard);
    processor.addListener (&heard);

    std::atomic<bool> running{true};
    std::atomic<bool> finite{true};
    std::atomic<int> blocks{0};
    std::atomic<int> hostLoads{0};

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            float phase = 0.0f;
            while (running.load())
            {
                if (!processBlockIsFinite (processor, buffer, phase))
                    finite = false;
                ++blocks;
            }
        });

    std::thread host (
        [&]
        {
            juce::Random hostRandom (5);
            for (int step = 0; running.load(); ++step)
            {
                heard.startLoad();
                switch (step % 3)
                {
                    case 0:
                        processor.setCurrentProgram (hostRandom.nextInt (Processor::numPrograms));
                        break;
                    case 1:
                    {
                        const auto& state = states.full[(size_t)hostRandom.nextInt ((int)states.full.size())];
                        processor.setStateInformation (state.getData(), (int)state.getSize());
                        break;
                    }
                    default:
                    {
                        const auto& state = states.currentProgram[(size_t)hostRandom.nextInt (
                            (int)states.currentProgram.size())];
                        processor.setCurrentProgramStateInformation (state.getData(), (int)state.getSize());
                        break;
                    }
                }
                heard.finishLoad();
                ++hostLoads;
            }
        });

    // The message thread: the editor's preset arrows and A/B lever, its refresh ticks, a host's
    // program choice with the editor open, and the messages a host's loop would deliver (among them
    // the edits of that program choice, unless a newer load came first).
    int editorLoads = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (2500);
    for (int step = 0; std::chrono::steady_clock::now() < end; ++step)
    {
        heard.startLoad();
        switch (step % 4)
        {
            case 3:
                processor.setCurrentProgram (step % Processor::numPrograms);
                break;
            case 0:
                editorButton (*panel, "presetIncButton_").onClick();
                break;
            case 1:
            {
                auto& lever = editorButton (*panel, "abButton_");
                lever.setToggleState (!lever.getToggleState(), juce::sendNotificationSync);
                break;
            }
            default:
                editorButton (*panel, "presetDecButton_").onClick();
                break;
        }
        heard.finishLoad();
        ++editorLoads;
        panel->timerCallback();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    running = false;
    host.join();
    audio.join();
    // A block announcement that a load overtook leaves the newest values for the next block.
    {
        juce::AudioBuffer<float> buffer (2, 256);
        float phase = 0.0f;
        processBlockIsFinite (processor, buffer, phase);
    }
    processor.editorBeingDeleted (editor.get());
    editor.reset();
    processor.removeListener (&heard);
    processor.setIComponentHandler (nullptr);
    PluginFolders::setCommonApplicationDataOverride ({});

    EXPECT_EQ (processor.getBlocksOverlappingResync(), 0);
    EXPECT_TRUE (finite.load());
    EXPECT_GE (blocks.load(), 10);
    EXPECT_GE (hostLoads.load(), 10);
    EXPECT_GE (editorLoads, 10);
    expectTheCurrentChannelPlays (processor);

    EXPECT_EQ (heard.edits.load(), 0);
    EXPECT_GT (heard.listenerCalls.load(), 0);
    expectTheHostEndsWithWhatPlays (heard, processor, knownChannels);
}

// The two host state setters on two threads at once: each replaces the kept document and loads
// it while the other does the same. AddressSanitizer reports a document freed under the other.
TEST (ProcessorStress, StateSettersOnTwoThreadsAtOnce)
{
    const auto states = makeHostStates();
    Processor processor;
    processor.setRateAndBufferSizeDetails (44100.0, 256);
    processor.prepareToPlay (44100.0, 256);

    std::atomic<int> ready{0};
    const auto together = [&] (auto&& set)
    {
        ++ready;
        while (ready.load() < 2)
            std::this_thread::yield();
        for (int i = 0; i < 200; ++i)
            set (i);
    };

    std::thread loader (
        [&]
        {
            together (
                [&] (int i)
                {
                    const auto& state = states.full[(size_t)i % states.full.size()];
                    processor.setStateInformation (state.getData(), (int)state.getSize());
                });
        });
    std::thread ui (
        [&]
        {
            together (
                [&] (int i)
                {
                    const auto& state = states.currentProgram[(size_t)i % states.currentProgram.size()];
                    processor.setCurrentProgramStateInformation (state.getData(), (int)state.getSize());
                });
        });
    loader.join();
    ui.join();

    expectTheCurrentChannelPlays (processor);
}
