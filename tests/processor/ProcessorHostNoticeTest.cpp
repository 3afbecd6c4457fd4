// How loads reach a VST3 host: off the plug-in's message thread the processor makes the host's
// own edit calls through the component handler the wrapper hands over, on it the wrapper hears
// the parameters; either way only once the load has let go of its lock.

#include "processor/TarquelVR5812AudioProcessor.h"

#include "../TimeLimit.h"
#include "HostEditHandler.h"

#include <gtest/gtest.h>

#include <array>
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
} // namespace

TEST (ProcessorHostNotice, LoadsOffTheMessageThreadMakeTheHostsEditCallsAndStateRestoresDoNot)
{
    const juce::ScopedJuceInitialiser_GUI messageThread; // this thread is the message thread
    RecordingHandler handler;
    {
        TarquelVR5812AudioProcessor processor;
        processor.setIComponentHandler (&handler);
        processor.setRateAndBufferSizeDetails (44100.0, 512);
        processor.prepareToPlay (44100.0, 512);
        processor.getProgram (4).setValue (0, TarquelVR5812AudioProcessor::toneIndex, 0.25f);

        // On the message thread the parameters notify the host through the wrapper as usual.
        processor.setCurrentProgram (2);
        EXPECT_TRUE (handler.calls.empty());

        // Off it, the processor makes a begin, perform and end edit per parameter, in index order.
        std::thread ([&] { processor.setCurrentProgram (4); }).join();
        ASSERT_EQ (handler.calls.size(), 3u * TarquelVR5812AudioProcessor::numParameters);
        for (int j = 0; j < TarquelVR5812AudioProcessor::numParameters; ++j)
        {
            const auto id = wrapperId (processor, j);
            const auto& begin = handler.calls[(size_t)(3 * j)];
            const auto& perform = handler.calls[(size_t)(3 * j + 1)];
            const auto& end = handler.calls[(size_t)(3 * j + 2)];
            EXPECT_TRUE (begin.kind == 'b' && perform.kind == 'p' && end.kind == 'e') << j;
            EXPECT_TRUE (begin.id == id && perform.id == id && end.id == id) << j;
            EXPECT_EQ ((float)perform.value, processor.getProgram (4).getValue (0, j)) << j;
        }
        EXPECT_EQ (processor.getParameterObject (TarquelVR5812AudioProcessor::toneIndex)->getValue(), 0.25f);
        EXPECT_EQ (processor.getModel (0)->getParameter (ModelParameter::Tone), 0.25f);

        // The A/B switch and a preset load go the same way.
        handler.calls.clear();
        std::thread ([&] { processor.switchActiveChannel (1); }).join();
        EXPECT_EQ (handler.calls.size(), 3u * TarquelVR5812AudioProcessor::numParameters);
        handler.calls.clear();
        const auto preset = processor.createPatch (true);
        std::thread ([&] { processor.loadPatch (preset.get(), true); }).join();
        EXPECT_EQ (handler.calls.size(), 3u * TarquelVR5812AudioProcessor::numParameters);

        // A host restoring its state re-reads the values itself: no edits.
        handler.calls.clear();
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        std::thread ([&] { processor.setStateInformation (state.getData(), (int)state.getSize()); }).join();
        EXPECT_TRUE (handler.calls.empty());
    }
    EXPECT_EQ (handler.refs.load(), 1); // the processor let go of the handler
}

// Every load tells the host of its values only after letting go of its lock, on both roads: the
// host may wait, inside its edit handling, for a thread of its own that reads the plug-in's state.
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
        SCOPED_TRACE (throughHandler ? "component handler, off the message thread"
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
        if (throughHandler)
            processor.setIComponentHandler (&host);
        else
            processor.addListener (&host);

        for (const auto& [what, load] : loads)
        {
            SCOPED_TRACE (what);
            host.startLoad();
            if (throughHandler)
                std::thread ([&, &run = load] { run (processor); }).join();
            else
                load (processor);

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
// A host on both roads at once, as a VST3 host is: edits through its component handler from its
// own threads, the wrapper's notices as a listener on the message thread. It keeps the last value
// it heard of each parameter, which it sends back with its next block. On the first value it hears
// it runs one load of its own on another of its threads and waits for it.
class HostOvertakingALoad : public HostHearingParameters
{
public:
    HostOvertakingALoad (Processor& processorToDrive, std::function<void (Processor&)> loadToRun)
        : HostHearingParameters (processorToDrive)
        , driven (processorToDrive)
        , load (std::move (loadToRun))
    {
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
        if (std::exchange (loadPending, false))
            std::thread ([this] { load (driven); }).join();
    }

    Processor& driven;
    std::function<void (Processor&)> load;
    std::mutex mutex;
    bool loadPending = true;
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

// A program change on the message thread whose first notice lets the host load on a thread of its
// own: the older load's notice reaches the host after the newer one's. The host still ends with
// the newer load's values, and its next block leaves every program as it was.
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

    using Load = std::function<void (Processor&)>;
    const std::pair<const char*, Load> newerLoads[] = {
        {"program change", [] (Processor& p) { p.setCurrentProgram (5); }},
        {"preset holding two values", [&] (Processor& p) { p.loadPatch (partialPreset.get(), true); }},
    };

    for (const auto& [what, newerLoad] : newerLoads)
    {
        SCOPED_TRACE (what);
        Processor processor;
        processor.setRateAndBufferSizeDetails (44100.0, 512);
        processor.prepareToPlay (44100.0, 512);

        // Programs 3 and 5 differ in every parameter.
        for (int j = 0; j < Processor::numParameters; ++j)
        {
            processor.getProgram (3).setValue (0, j, ownValue (processor, j, 0.3f + 0.05f * (float)j));
            processor.getProgram (5).setValue (0, j, ownValue (processor, j, 0.95f - 0.1f * (float)j));
        }
        processor.getProgram (3).setValue (0, Processor::onBypassIndex, 0.0f);
        processor.getProgram (5).setValue (0, Processor::onBypassIndex, 1.0f);
        const StoredValues before[] = {storedValues (processor, 3), storedValues (processor, 5)};

        HostOvertakingALoad host (processor, newerLoad);
        processor.setIComponentHandler (&host);
        processor.addListener (&host);

        processor.setCurrentProgram (3);

        for (int j = 0; j < Processor::numParameters; ++j)
        {
            ASSERT_TRUE (host.lastHeard[(size_t)j].has_value()) << j;
            EXPECT_EQ (*host.lastHeard[(size_t)j], processor.getParameterObject (j)->getValue()) << j;
        }

        // The host's next block changes nothing: the current program stores what plays, and the
        // other keeps what it stored. A program change left program 5 as it was.
        const auto current = processor.getCurrentProgram();
        const auto other = current == 5 ? 3 : 5;
        const auto stored = storedValues (processor, current);
        host.runNextBlock();
        EXPECT_EQ (processor.getCurrentProgram(), current);
        EXPECT_EQ (storedValues (processor, current), stored);
        EXPECT_EQ (storedValues (processor, other), before[other == 3 ? 0 : 1]);
        if (current == 5)
        {
            EXPECT_EQ (stored, before[1]);
        }
        for (int j = 0; j < Processor::numParameters; ++j)
            EXPECT_EQ (processor.getParameterObject (j)->getValue(),
                       ownValue (processor, j, stored[(size_t)j]))
                << j;

        processor.setIComponentHandler (nullptr);
        processor.removeListener (&host);
    }
}
