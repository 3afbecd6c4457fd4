#pragma once

// A host's component handler as the VST3 wrapper hands it to the processor: the edit calls do
// nothing until a test overrides them.

#include "processor/TarquelVR5812AudioProcessor.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor", "-Wzero-as-null-pointer-constant",
                                     "-Wold-style-cast", "-Wextra-semi", "-Wpedantic", "-Wunused-parameter")
#include <pluginterfaces/vst/ivsteditcontroller.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <atomic>
#include <cstring>

class HostEditHandler : public Steinberg::Vst::IComponentHandler
{
public:
    virtual ~HostEditHandler() = default;

    Steinberg::tresult PLUGIN_API beginEdit (Steinberg::Vst::ParamID) override
    {
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API performEdit (Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue) override
    {
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API endEdit (Steinberg::Vst::ParamID) override { return Steinberg::kResultOk; }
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

// The VST3 parameter ID under which the wrapper shows a parameter.
inline Steinberg::Vst::ParamID wrapperId (const TarquelVR5812AudioProcessor& processor, int index)
{
    return (Steinberg::Vst::ParamID)processor.getParameterObject (index)->getParameterID().hashCode() &
           0x7fffffffu;
}

// A host hearing parameter changes on both of its roads: the edits of its component handler, and
// the processor's listener calls the VST3 wrapper passes on. Each reaches hear() with the
// parameter's index.
class HostHearingParameters : public HostEditHandler, public juce::AudioProcessorListener
{
public:
    explicit HostHearingParameters (const TarquelVR5812AudioProcessor& processorHeard)
        : processor (processorHeard)
    {
    }

    Steinberg::tresult PLUGIN_API performEdit (Steinberg::Vst::ParamID id,
                                               Steinberg::Vst::ParamValue v) override
    {
        for (int j = 0; j < TarquelVR5812AudioProcessor::numParameters; ++j)
            if (wrapperId (processor, j) == id)
                hear (j, (float)v, true);
        return Steinberg::kResultOk;
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        hear (index, value, false);
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

protected:
    virtual void hear (int index, float value, bool throughHandler) = 0;

    const TarquelVR5812AudioProcessor& processor;
};
