// How loads reach a VST3 host: the user's loads off the plug-in's message thread make the host's own
// edit calls through the component handler the wrapper hands over, on it the wrapper hears the
// parameters; a change the host started never makes an edit. Either way the host is told only once
// the load has let go of its lock.

#include "processor/TarquelVR5812AudioProcessor.h"

#include "../TimeLimit.h"
#include "HostEditHandler.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace
{
using Processor = TarquelVR5812AudioProcessor;

// Records the edit calls a host would receive.
class RecordingHandler : public HostEditHandler
{
public:
    struct Call
    {
        char kind; // 'b'egin, 'p'erform, 'e'nd
        Steinberg::Vst::ParamID id;
        double value;
    };
    std::vector<Call> calls;

    Steinberg::tresult PLUGIN_API beginEdit (Steinberg::Vst::ParamID id) override
    {
        calls.push_back ({'b', id, 0.0});
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API performEdit (Steinberg::Vst::ParamID id,
                                               Steinberg::Vst::ParamValue v) override
    {
        calls.push_back ({'p', id, v});
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API endEdit (Steinberg::Vst::ParamID id) override
    {
        calls.push_back ({'e', id, 0.0});
        return Steinberg::kResultOk;
    }
};

// A host whose handling of a parameter change waits for another of its threads that wants the
// plug-in's state, as when its edit handler takes a lock its autosave thread holds. It hears the
// change either way: as the wrapper does, as a listener of the processor, or through the edit
// calls of its component handler. The wait is bounded, so a load that still holds its lock fails
// the test instead of hanging it; the reader then finishes once the load lets go.
class HostWaitingForStateRead : public HostHearingParameters
{
public:
    explicit HostWaitingForStateRead (Processor& processorToRead)
        : HostHearingParameters (processorToRead)
        , reading (processorToRead)
    {
    }

    // Before a load: the first change it makes heard waits for one state read.
    void startLoad()
    {
        heard.clear();
        readsStuckBehindALoad = 0;
        waitPending = true;
    }

    int readsStuckBehindALoad = 0;
    std::vector<std::pair<int, float>> heard; // parameter index and value

private:
    void hear (int index, float value, bool) override
    {
        heard.emplace_back (index, value);
        if (!std::exchange (waitPending, false))
            return;

        auto& reader = readers.emplace_back (std::async (std::launch::async,
                                                         [this]
                                                         {
                                                             juce::MemoryBlock state;
                                                             reading.getStateInformation (state);
                                                         }));
        if (reader.wait_for (std::chrono::seconds (5)) != std::future_status::ready)
            ++readsStuckBehindALoad;
    }

    Processor& reading;
    bool waitPending = false;
    std::vector<std::future<void>> readers; // joined when the host goes, after every load
};

// Records what the listeners hear, as the wrapper would pass it on.
class RecordingListener : public juce::AudioProcessorListener
{
public:
    std::vector<std::pair<int, float>> heard;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        heard.emplace_back (index, value);
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
};

void processOneBlock (TarquelVR5812AudioProcessor& processor)
{
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}
} // namespace

static void dispatchMessages()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

// Who started a load decides what the host hears: at once (after the load's lock), from the message
// loop, and with the next block. Program 2 and 4 differ in tone; every parameter a load wrote is
// heard with the value it plays.
TEST (ProcessorHostNotice, EachLoadReachesTheHostByTheRoadItsOriginGives)
{
    const juce::ScopedJuceInitialiser_GUI messageThread; // this thread is the message thread
    RecordingHandler handler;
    RecordingListener listener;
    {
        Processor processor;
        processor.setIComponentHandler (&handler);
        processor.addListener (&listener);
        processor.setRateAndBufferSizeDetails (44100.0, 512);
        processor.prepareToPlay (44100.0, 512);
        processor.getProgram (4).setValue (0, Processor::toneIndex, 0.25f);
        processor.getProgram (2).setValue (0, Processor::toneIndex, 0.75f);

        const auto expectAllValues = [&] (const char* when)
        {
            ASSERT_EQ (listener.heard.size(), (size_t)Processor::numParameters) << when;
            for (int j = 0; j < Processor::numParameters; ++j)
                EXPECT_EQ (listener.heard[(size_t)j],
                           std::make_pair (j, processor.getParameterObject (j)->getValue()))
                    << when;
            listener.heard.clear();
        };
        const auto expectNothing = [&] (const char* when)
        {
            EXPECT_TRUE (listener.heard.empty()) << when;
            EXPECT_TRUE (handler.calls.empty()) << when;
            listener.heard.clear();
        };

        // The host's program change on the message thread: nothing while the host's call runs; the
        // message loop then passes every value to the listeners (the wrapper makes edits of them
        // there), and the next block announces them once more, once.
        processor.setCurrentProgram (2);
        expectNothing ("during the call");
        dispatchMessages();
        expectAllValues ("from the message loop");
        EXPECT_EQ (processor.getParameterObject (Processor::toneIndex)->getValue(), 0.75f);
        processOneBlock (processor);
        expectAllValues ("in the next block");
        processOneBlock (processor);
        dispatchMessages();
        expectNothing ("afterwards");

        // Off it: nothing, until the next block announces the values; no edit ever.
        std::thread ([&] { processor.setCurrentProgram (4); }).join();
        dispatchMessages();
        expectNothing ("off the message thread");
        EXPECT_EQ (processor.getParameterObject (Processor::toneIndex)->getValue(), 0.25f);
        EXPECT_EQ (processor.getModel (0)->getParameter (ModelParameter::Tone), 0.25f);
        processOneBlock (processor);
        expectAllValues ("in the block after a program change off the message thread");
        EXPECT_TRUE (handler.calls.empty());

        // The user's A/B switch and preset load off the message thread make a begin, perform and
        // end edit per parameter, in index order, and are not announced again.
        const auto expectEdits = [&] (int channel)
        {
            ASSERT_EQ (handler.calls.size(), 3u * Processor::numParameters);
            for (int j = 0; j < Processor::numParameters; ++j)
            {
                const auto id = wrapperId (processor, j);
                const auto& begin = handler.calls[(size_t)(3 * j)];
                const auto& perform = handler.calls[(size_t)(3 * j + 1)];
                const auto& end = handler.calls[(size_t)(3 * j + 2)];
                EXPECT_TRUE (begin.kind == 'b' && perform.kind == 'p' && end.kind == 'e') << j;
                EXPECT_TRUE (begin.id == id && perform.id == id && end.id == id) << j;
                EXPECT_EQ ((float)perform.value, processor.getProgram (4).getValue (channel, j)) << j;
            }
            EXPECT_TRUE (listener.heard.empty());
            handler.calls.clear();
            processOneBlock (processor);
            dispatchMessages();
            expectNothing ("after the user's load");
        };
        std::thread ([&] { processor.switchActiveChannel (1); }).join();
        expectEdits (1);
        const auto preset = processor.createPatch (true);
        std::thread ([&] { processor.loadPatch (preset.get(), true); }).join();
        expectEdits (1);

        // On the message thread the user's load reaches the listeners at once (edits in the wrapper).
        processor.switchActiveChannel (0);
        expectAllValues ("the user's A/B switch on the message thread");
        EXPECT_EQ (processor.getParameterObject (Processor::toneIndex)->getValue(), 0.25f);

        // A host restoring its state: no edits; the listeners hear the values (the wrapper ignores
        // them inside its restore), and the next block announces them once more, bypassed or not.
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        for (const bool bypassed : {false, true})
        {
            SCOPED_TRACE (bypassed ? "bypassed block" : "block");
            std::thread ([&] { processor.setStateInformation (state.getData(), (int)state.getSize()); })
                .join();
            expectAllValues ("restore");
            juce::AudioBuffer<float> buffer (2, 64);
            buffer.clear();
            juce::MidiBuffer midi;
            if (bypassed)
                processor.processBlockBypassed (buffer, midi);
            else
                processor.processBlock (buffer, midi);
            expectAllValues ("the block after a restore");
            dispatchMessages();
            expectNothing ("after the restore");
        }
        processor.removeListener (&listener);
    }
    EXPECT_EQ (handler.refs.load(), 1); // the processor let go of the handler
}

// Every load tells the host of its values only after letting go of its lock, on every road: the
// host may wait, inside its edit handling, for a thread of its own that reads the plug-in's state.
// (A host's program change reaches it from the message loop on the message thread, and with the
// next block off it.)
// The host hears each parameter once per load, with the value the load gave it, and the program
// keeps what it stores (a tone beyond the range plays as the range's end).
TEST (ProcessorHostNotice, TheHostIsCalledOnlyOnceALoadHasLetGoOfItsLock)
{
    const TimeLimit limit (std::chrono::seconds (180), "loads whose host waits for a state read");
    const juce::ScopedJuceInitialiser_GUI messageThread; // this thread is the message thread

    using Load = std::function<void (Processor&)>;
    const std::pair<const char*, Load> loads[] = {
        {"program change", [] (Processor& p) { p.setCurrentProgram (3); }},
        {"A/B switch", [] (Processor& p) { p.switchActiveChannel (1); }},
        {"preset", [] (Processor& p) { p.loadPatch (p.createPatch (true).get(), true); }},
        {"full state", [] (Processor& p) { p.loadPatch (p.createPatch (false).get(), false); }},
        {"current-program state",
         [] (Processor& p) { p.loadCurrentProgramPatch (p.createCurrentProgramPatch().get()); }},
    };

    for (const bool throughHandler : {false, true})
    {
        SCOPED_TRACE (throughHandler ? "component handler and listeners, off the message thread"
                                     : "listeners, message thread");
        Processor processor;
        processor.setRateAndBufferSizeDetails (44100.0, 512);
        processor.prepareToPlay (44100.0, 512);
        for (int channel = 0; channel < ProgramRecord::numChannels; ++channel)
        {
            auto& program = processor.getProgram (3);
            program.setValue (channel, Processor::toneIndex, 5.0f);
            program.setValue (channel, Processor::levelIndex, 0.25f + 0.5f * (float)channel);
            program.setValue (channel, Processor::distortionTypeIndex, 0.5f + 0.25f * (float)channel);
        }

        HostWaitingForStateRead host (processor);
        processor.addListener (&host);
        if (throughHandler)
            processor.setIComponentHandler (&host);

        for (const auto& [what, load] : loads)
        {
            SCOPED_TRACE (what);
            host.startLoad();
            if (throughHandler)
                std::thread ([&, &run = load] { run (processor); }).join();
            else
                load (processor);
            if (throughHandler)
                processOneBlock (processor);
            else
                dispatchMessages();

            EXPECT_EQ (host.readsStuckBehindALoad, 0);
            EXPECT_EQ (host.heard.size(), (size_t)Processor::numParameters);
            for (const auto& [index, value] : host.heard)
                EXPECT_EQ (value, processor.getParameterObject (index)->getValue()) << index;

            const auto& program = processor.getCurrentProgramRecord();
            EXPECT_EQ (processor.getCurrentProgram(), 3);
            EXPECT_EQ (processor.getParameterObject (Processor::toneIndex)->getValue(), 1.0f);
            EXPECT_EQ (program.getValue (program.getActiveChannel(), Processor::toneIndex), 5.0f);
        }

        processor.setIComponentHandler (nullptr);
        processor.removeListener (&host);
    }
}

namespace
{
// A host on both roads at once, as a VST3 host is: edits through its component handler, the
// wrapper's notices as a listener of the processor. It keeps the last value
// it heard of each parameter, which it sends back with its next block. On the first value it hears
// it runs one load of its own on another of its threads, and waits for it there or, when that load
// also tells it through the listeners, whose lock the framework holds while it calls the host,
// lets it run alongside until finish().
class HostOvertakingALoad : public HostHearingParameters
{
public:
    HostOvertakingALoad (Processor& processorToDrive, std::function<void (Processor&)> loadToRun,
                         bool waitWhileHearing)
        : HostHearingParameters (processorToDrive)
        , driven (processorToDrive)
        , load (std::move (loadToRun))
        , waitInside (waitWhileHearing)
    {
    }

    ~HostOvertakingALoad() override { finish(); }

    void finish()
    {
        if (running.joinable())
            running.join();
    }

    // The host's next block: what it heard last goes back to the parameters, as the wrapper applies
    // a host's parameter changes.
    void runNextBlock()
    {
        for (int j = 0; j < Processor::numParameters; ++j)
        {
            auto* parameter = driven.getParameterObject (j);
            const auto value = lastHeard[(size_t)j].value_or (parameter->getValue());
            if (parameter->getValue() != value)
            {
                parameter->setValue (value);
                parameter->sendValueChangedMessageToListeners (value);
            }
        }
    }

    std::array<std::optional<float>, Processor::numParameters> lastHeard;

private:
    void hear (int index, float value, bool) override
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            lastHeard[(size_t)index] = value;
        }
        if (loadPending.exchange (false))
        {
            running = std::thread ([this] { load (driven); });
            if (waitInside)
                running.join();
        }
    }

    Processor& driven;
    std::function<void (Processor&)> load;
    const bool waitInside;
    std::mutex mutex;
    std::atomic<bool> loadPending{true};
    std::thread running;
};

using StoredValues = std::array<float, Processor::numParameters>;

// What channel A of a program stores.
StoredValues storedValues (const Processor& processor, int program)
{
    StoredValues values{};
    for (int j = 0; j < Processor::numParameters; ++j)
        values[(size_t)j] = processor.getProgram (program).getValue (0, j);
    return values;
}

// A value as the parameter holds it.
float ownValue (const Processor& processor, int index, float value)
{
    const auto* parameter = processor.getParameterObject (index);
    return parameter->convertTo0to1 (parameter->convertFrom0to1 (value));
}
} // namespace

// The user's A/B switch on a thread of its own whose first edit lets the host load on another: the
// older load's edits reach the host after the newer one's notices, or alongside them. The host still
// ends with the newer load's values, and its next block leaves every program as it was.
TEST (ProcessorHostNotice, OverlappingLoadsLeaveTheHostWithTheNewestValues)
{
    const TimeLimit limit (std::chrono::seconds (60), "overlapping loads");
    const juce::ScopedJuceInitialiser_GUI messageThread; // this thread is the message thread

    // Only tone and level: the newer load writes two parameters, the older one's others stand.
    const auto partialPreset = juce::parseXML (
        "<vornelPatch version=\"1.0\"><DeviceName>Tarquel VR5812</DeviceName>"
        "<Properties deviceProductID=\"com.vornel.TarquelVR5812\" deviceVersion=\"1.1.0\" "
        "presetVersion=\"1.0\">"
        "<Value property=\"tone\" type=\"number\">0.12500</Value>"
        "<Value property=\"level\" type=\"number\">0.87500</Value></Properties></vornelPatch>");
    ASSERT_NE (partialPreset, nullptr);

    struct NewerLoad
    {
        const char* what;
        std::function<void (Processor&)> run;
        bool awaitedWhileHearing;
    };
    const NewerLoad newerLoads[] = {
        {"host's program change", [] (Processor& p) { p.setCurrentProgram (5); }, false},
        {"preset holding two values", [&] (Processor& p) { p.loadPatch (partialPreset.get(), true); }, true},
    };

    for (const auto& [what, newerLoad, awaited] : newerLoads)
    {
        SCOPED_TRACE (what);
        Processor processor;
        processor.setRateAndBufferSizeDetails (44100.0, 512);
        processor.prepareToPlay (44100.0, 512);

        // Program 3's channel B and program 5 differ in every parameter.
        for (int j = 0; j < Processor::numParameters; ++j)
        {
            processor.getProgram (3).setValue (1, j, ownValue (processor, j, 0.3f + 0.05f * (float)j));
            processor.getProgram (5).setValue (0, j, ownValue (processor, j, 0.95f - 0.1f * (float)j));
        }
        processor.getProgram (3).setValue (1, Processor::onBypassIndex, 0.0f);
        processor.getProgram (5).setValue (0, Processor::onBypassIndex, 1.0f);
        processor.setCurrentProgram (3);
        processOneBlock (processor);

        HostOvertakingALoad host (processor, newerLoad, awaited);
        processor.setIComponentHandler (&host);
        processor.addListener (&host);

        std::thread ([&] { processor.switchActiveChannel (1); }).join();
        host.finish();
        processOneBlock (processor); // announces what a host's program change wrote

        for (int j = 0; j < Processor::numParameters; ++j)
        {
            ASSERT_TRUE (host.lastHeard[(size_t)j].has_value()) << j;
            EXPECT_EQ (*host.lastHeard[(size_t)j], processor.getParameterObject (j)->getValue()) << j;
        }

        // The host's next block changes nothing: every program keeps what it stores, and what
        // plays is the current program's active channel.
        const auto current = processor.getCurrentProgram();
        const auto bothChannels = [&] (int index)
        {
            std::array<StoredValues, ProgramRecord::numChannels> values{};
            for (int channel = 0; channel < ProgramRecord::numChannels; ++channel)
                for (int j = 0; j < Processor::numParameters; ++j)
                    values[(size_t)channel][(size_t)j] = processor.getProgram (index).getValue (channel, j);
            return values;
        };
        const auto before3 = bothChannels (3), before5 = bothChannels (5);
        host.runNextBlock();
        EXPECT_EQ (processor.getCurrentProgram(), current);
        EXPECT_EQ (bothChannels (3), before3);
        EXPECT_EQ (bothChannels (5), before5);
        const auto& program = processor.getCurrentProgramRecord();
        for (int j = 0; j < Processor::numParameters; ++j)
            EXPECT_EQ (processor.getParameterObject (j)->getValue(),
                       ownValue (processor, j, program.getValue (program.getActiveChannel(), j)))
                << j;

        processor.setIComponentHandler (nullptr);
        processor.removeListener (&host);
    }
}

namespace
{
// The VST3 wrapper as it passes the processor's notices on, and a host that handles them as Ardour
// does. The wrapper makes an edit (performEdit) of what the listeners hear on the message thread,
// keeps what they hear on any other thread for the output of the next process call (a block, or a
// flush that runs none), and ignores them inside a state restore and while it applies the host's
// own values. The host shows an edit in its displayed controls and applies it in its next block,
// as its own value; the values a process call outputs become only its stored control values, which
// it sends back with the following block.
class WrapperAndReopeningHost : public HostEditHandler, public juce::AudioProcessorListener
{
public:
    explicit WrapperAndReopeningHost (Processor& processorToHost)
        : processor (processorToHost)
    {
        for (int j = 0; j < Processor::numParameters; ++j)
            controls[(size_t)j] = display[(size_t)j] = processor.getParameterObject (j)->getValue();
        processor.setIComponentHandler (this);
        processor.addListener (this);
    }

    ~WrapperAndReopeningHost() override
    {
        processor.removeListener (this);
        processor.setIComponentHandler (nullptr);
    }

    // Values the host sends with its next block.
    void queue (int index, float value)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        pending.emplace_back (index, value);
    }

    // A value the host sets: its controller passes it on at once (the plug-in is not playing), and
    // the host sends it again with its next block.
    void set (int index, float value)
    {
        applyingHostValues = true;
        processor.getParameterObject (index)->setValueNotifyingHost (value);
        applyingHostValues = false;
        queue (index, value);
        const std::lock_guard<std::mutex> lock (mutex);
        controls[(size_t)index] = display[(size_t)index] = value;
    }

    void restore (const juce::MemoryBlock& state)
    {
        restoring = true;
        processor.setStateInformation (state.getData(), (int)state.getSize());
        restoring = false;
        // The wrapper's controller reads every value back after a restore.
        const std::lock_guard<std::mutex> lock (mutex);
        for (int j = 0; j < Processor::numParameters; ++j)
            controls[(size_t)j] = processor.getParameterObject (j)->getValue();
    }

    // One process call on the host's audio thread: a block (bypassed by the host, or not), or a
    // flush, which runs no block.
    enum class Call
    {
        block,
        bypassedBlock,
        flush
    };
    void block (Call call = Call::block)
    {
        std::thread ([this, call] { runBlock (call); }).join();
    }

    std::array<float, Processor::numParameters> controlValues()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return controls;
    }

    std::array<float, Processor::numParameters> displayedValues()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return display;
    }

    std::atomic<int> edits{0}, gestures{0};

private:
    void runBlock (Call call)
    {
        std::vector<std::pair<int, float>> input;
        {
            const std::lock_guard<std::mutex> lock (mutex);
            input = std::exchange (pending, {});
            input.insert (input.end(), deferredEdits.begin(), deferredEdits.end());
            deferredEdits.clear();
        }
        applyingHostValues = true;
        for (const auto& [index, value] : input)
        {
            auto* parameter = processor.getParameterObject (index);
            if (parameter->getValue() != value)
                parameter->setValueNotifyingHost (value);
        }
        applyingHostValues = false;

        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        juce::MidiBuffer midi;
        if (call == Call::block)
            processor.processBlock (buffer, midi);
        else if (call == Call::bypassedBlock)
            processor.processBlockBypassed (buffer, midi);

        const std::lock_guard<std::mutex> lock (mutex);
        for (int j = 0; j < Processor::numParameters; ++j)
            if (const auto value = std::exchange (output[(size_t)j], std::nullopt))
                if (controls[(size_t)j] != *value)
                {
                    controls[(size_t)j] = *value;
                    pending.emplace_back (j, *value);
                }
    }

    // The host's component handler.
    Steinberg::tresult PLUGIN_API beginEdit (Steinberg::Vst::ParamID) override
    {
        ++gestures;
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API performEdit (Steinberg::Vst::ParamID id,
                                               Steinberg::Vst::ParamValue v) override
    {
        for (int j = 0; j < Processor::numParameters; ++j)
            if (wrapperId (processor, j) == id)
                edit (j, (float)v);
        return Steinberg::kResultOk;
    }

    // The wrapper, hearing the processor.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        if (restoring || applyingHostValues)
            return;
        if (juce::MessageManager::getInstance()->isThisTheMessageThread())
            edit (index, value);
        else
        {
            const std::lock_guard<std::mutex> lock (mutex);
            output[(size_t)index] = value;
        }
    }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override
    {
        if (!restoring && juce::MessageManager::getInstance()->isThisTheMessageThread())
            ++gestures;
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void edit (int index, float value)
    {
        ++edits;
        const std::lock_guard<std::mutex> lock (mutex);
        controls[(size_t)index] = display[(size_t)index] = value;
        deferredEdits.emplace_back (index, value);
    }

    Processor& processor;
    std::atomic<bool> restoring{false};
    static inline thread_local bool applyingHostValues = false;
    std::mutex mutex;
    std::array<float, Processor::numParameters> controls{}, display{};
    std::array<std::optional<float>, Processor::numParameters> output;
    std::vector<std::pair<int, float>> pending, deferredEdits;
};
} // namespace

// A session reopened as Ardour reopens it, on a fresh instance: from its own thread the host first
// sends the program it remembers, then queues the parameter values it saved, then restores the
// state, then plays. The restored program keeps its values on both channels, the host's controls
// show them, and nothing the host started comes back as an edit. Afterwards, choosing another
// program and back shows each program's own values.
TEST (ProcessorHostNotice, AReopenedSessionKeepsItsProgramInTheHostsCallOrder)
{
    const TimeLimit limit (std::chrono::seconds (60), "a session reopened in a host's call order");
    const juce::ScopedJuceInitialiser_GUI messageThread; // this thread is the message thread

    // The saved session: the fifth program, Heavy, tone 0.8 and 2x on channel A, others on B.
    constexpr int savedProgram = 4;
    juce::MemoryBlock state;
    StoredValues storedA{}, storedB{}, played{};
    {
        Processor original;
        original.setCurrentProgram (savedProgram);
        for (int j = 0; j < Processor::numParameters; ++j)
            original.getProgram (savedProgram)
                .setValue (1, j, ownValue (original, j, 0.9f - 0.1f * (float)j));
        original.getProgram (savedProgram).setValue (1, Processor::onBypassIndex, 0.0f);
        original.getParameterObject (Processor::distortionTypeIndex)->setValueNotifyingHost (0.25f);
        original.getParameterObject (Processor::toneIndex)->setValueNotifyingHost (0.8f);
        original.getParameterObject (Processor::oversamplingIndex)->setValueNotifyingHost (1.0f / 3.0f);
        original.getStateInformation (state);
    }
    {
        // What the state holds, as a restore reads it: stored on both channels, and played.
        Processor reference;
        reference.setStateInformation (state.getData(), (int)state.getSize());
        ASSERT_EQ (reference.getCurrentProgram(), savedProgram);
        for (int j = 0; j < Processor::numParameters; ++j)
        {
            played[(size_t)j] = reference.getParameterObject (j)->getValue();
            storedB[(size_t)j] = reference.getProgram (savedProgram).getValue (1, j);
        }
        storedA = storedValues (reference, savedProgram);
        ASSERT_NE (storedA, storedValues (reference, 0));
        ASSERT_NE (storedA, storedB);
    }

    struct Variant
    {
        const char* name;
        bool onMessageThread; // the session loads on the host's GUI thread, with no message between
        WrapperAndReopeningHost::Call firstCall;
    };
    const Variant variants[] = {
        {"host's own thread", false, WrapperAndReopeningHost::Call::block},
        {"host's own thread, a flush first", false, WrapperAndReopeningHost::Call::flush},
        {"host's own thread, a bypassed block first", false, WrapperAndReopeningHost::Call::bypassedBlock},
        {"message thread", true, WrapperAndReopeningHost::Call::block},
        {"message thread, a flush first", true, WrapperAndReopeningHost::Call::flush},
    };
    for (const auto& v : variants)
    {
        SCOPED_TRACE (v.name);
        Processor processor;
        processor.setRateAndBufferSizeDetails (44100.0, 64);
        processor.prepareToPlay (44100.0, 64);
        WrapperAndReopeningHost host (processor);
        const auto reopen = [&]
        {
            processor.setCurrentProgram (savedProgram);
            for (int j = 0; j < Processor::numParameters; ++j)
                host.queue (j, played[(size_t)j]);
            host.restore (state);
        };
        if (v.onMessageThread)
            reopen();
        else
            std::thread (reopen).join();

        // Nothing the first call outputs is older than the restored values.
        host.block (v.firstCall);
        EXPECT_EQ (host.controlValues(), played) << "after the first call";
        dispatchMessages();
        for (int b = 0; b < 4; ++b)
            host.block();

        EXPECT_EQ (processor.getCurrentProgram(), savedProgram);
        EXPECT_EQ (storedValues (processor, savedProgram), storedA);
        for (int j = 0; j < Processor::numParameters; ++j)
        {
            EXPECT_EQ (processor.getProgram (savedProgram).getValue (1, j), storedB[(size_t)j]) << j;
            EXPECT_EQ (processor.getParameterObject (j)->getValue(), played[(size_t)j]) << j;
        }
        EXPECT_EQ (host.controlValues(), played);
        EXPECT_EQ (host.edits.load(), 0);
        EXPECT_EQ (host.gestures.load(), 0);

        // The host's program list: another program and back, from its own thread.
        const auto programFromTheList = [&] (int index)
        {
            std::thread ([&] { processor.setCurrentProgram (index); }).join();
            for (int b = 0; b < 3; ++b)
                host.block();
        };
        programFromTheList (1);
        StoredValues program1{};
        for (int j = 0; j < Processor::numParameters; ++j)
            program1[(size_t)j] = ownValue (processor, j, processor.getProgram (1).getValue (0, j));
        EXPECT_EQ (host.controlValues(), program1);
        programFromTheList (savedProgram);
        EXPECT_EQ (host.controlValues(), played);
        EXPECT_EQ (storedValues (processor, savedProgram), storedA);
        EXPECT_EQ (host.edits.load(), 0);
        EXPECT_EQ (host.gestures.load(), 0);
    }
}

// A program chosen from the host's list on its GUI thread, the plug-in's message thread once an
// editor is open: the host's displayed controls, which only edits update, show the program's values
// once the host's call has returned and its messages have run, whether a block comes first or not.
// A value the host set just before stays with the program it was set on; the new program plays,
// stores and shows its own values.
TEST (ProcessorHostNotice, AProgramChosenFromTheHostsListShowsInItsControls)
{
    const juce::ScopedJuceInitialiser_GUI messageThread; // this thread is the message thread

    for (const bool blockFirst : {false, true})
    {
        SCOPED_TRACE (blockFirst ? "a block before the messages" : "the messages first");
        Processor processor;
        processor.setRateAndBufferSizeDetails (44100.0, 64);
        processor.prepareToPlay (44100.0, 64);
        for (int j = 0; j < Processor::numParameters; ++j)
            processor.getProgram (2).setValue (0, j, ownValue (processor, j, 0.85f - 0.1f * (float)j));
        StoredValues program2{}, program2Plays{};
        for (int j = 0; j < Processor::numParameters; ++j)
        {
            program2[(size_t)j] = processor.getProgram (2).getValue (0, j);
            program2Plays[(size_t)j] = ownValue (processor, j, program2[(size_t)j]);
        }

        WrapperAndReopeningHost host (processor);
        host.block();
        host.set (Processor::toneIndex, 0.125f);

        processor.setCurrentProgram (2);
        if (blockFirst)
            host.block();
        dispatchMessages();
        EXPECT_EQ (host.displayedValues(), program2Plays);
        for (int b = 0; b < 3; ++b)
            host.block();

        EXPECT_EQ (processor.getCurrentProgram(), 2);
        EXPECT_EQ (storedValues (processor, 2), program2);
        EXPECT_EQ (processor.getProgram (0).getValue (0, Processor::toneIndex), 0.125f);
        for (int j = 0; j < Processor::numParameters; ++j)
            EXPECT_EQ (processor.getParameterObject (j)->getValue(), program2Plays[(size_t)j]) << j;
        EXPECT_EQ (host.displayedValues(), program2Plays);
        EXPECT_EQ (host.controlValues(), program2Plays);
        EXPECT_EQ (host.gestures.load(), 0);
    }
}
