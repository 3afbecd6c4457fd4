// How loads reach a VST3 host when they run off the plug-in's message thread: the processor
// makes the host's own edit calls through the component handler the wrapper hands over.

#include "processor/TarquelVR5812AudioProcessor.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor", "-Wzero-as-null-pointer-constant",
                                     "-Wold-style-cast", "-Wextra-semi", "-Wpedantic", "-Wunused-parameter")
#include <pluginterfaces/vst/ivsteditcontroller.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
// Records the edit calls a host would receive.
class RecordingHandler : public Steinberg::Vst::IComponentHandler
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
    Steinberg::tresult PLUGIN_API restartComponent (Steinberg::int32) override
    {
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID requested, void** obj) override
    {
        static const Steinberg::TUID handlerId = INLINE_UID (0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);
        static const Steinberg::TUID unknownId = INLINE_UID (0x00000000, 0x00000000, 0xC0000000, 0x00000046);
        if (std::memcmp (requested, handlerId, sizeof (Steinberg::TUID)) == 0 ||
            std::memcmp (requested, unknownId, sizeof (Steinberg::TUID)) == 0)
        {
            addRef();
            *obj = this;
            return Steinberg::kResultOk;
        }
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return (Steinberg::uint32)++refs; }
    Steinberg::uint32 PLUGIN_API release() override { return (Steinberg::uint32)--refs; }

    std::atomic<int> refs{1};
};

Steinberg::Vst::ParamID wrapperId (TarquelVR5812AudioProcessor& processor, int index)
{
    return (Steinberg::Vst::ParamID)processor.getParameterObject (index)->getParameterID().hashCode() &
           0x7fffffffu;
}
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
