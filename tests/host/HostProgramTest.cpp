// Host program changes as a DAW makes them: afterwards the host shows the values that play, a
// value the host sets lands in the new program and stays, and the state the host saves restores
// what is heard.

#include "VST3TestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace
{
juce::AudioProcessorParameter& hostParameter (juce::AudioPluginInstance& plugin, const char* name)
{
    const auto index = VST3TestHost::parameterIndex (plugin, name);
    EXPECT_GE (index, 0) << name;
    return *plugin.getParameters()[juce::jmax (0, index)];
}

void processSine (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& buffer, long long& position)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i, ++position)
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.setSample (c, i, 0.5f * (float)std::sin (0.0313 * (double)position + c));
    VST3TestHost::process (plugin, buffer);
}

struct Expected
{
    const char* name;
    float value;
};

// Program 3 as the plug-in starts, with dryWet set by the host after the program change.
const Expected program3[] = {{"onBypass", 1.0f},   {"inputVol", 0.5f},    {"distortionType", 0.0f},
                             {"distortion", 0.5f}, {"tone", 0.5f},        {"level", 0.5f},
                             {"dryWet", 0.6f},     {"oversampling", 0.0f}};
} // namespace

TEST (HostProgramChange, TheHostShowsTheNewProgramAndKeepsWhatItSetsAfterwards)
{
    struct Variant
    {
        const char* name;
        bool processBetweenSteps;
        bool pumpMessages;
        bool beforePrepare;   // the steps up to the host's own value happen before prepareToPlay
        bool fromOtherThread; // the host changes the program off its message thread: the change
                              // reaches the plug-in in the next block and on the message thread
    };
    const Variant variants[] = {
        {"message thread", false, false, false, false},
        {"message thread, processing between steps", true, false, false, false},
        {"message thread, messages pumped", false, true, false, false},
        {"message thread, processing and messages", true, true, false, false},
        {"before prepareToPlay", false, false, true, false},
        {"before prepareToPlay, messages pumped", false, true, true, false},
        {"from another thread, processing and messages", true, true, false, true},
    };

    for (const auto& v : variants)
    {
        SCOPED_TRACE (v.name);
        auto plugin = VST3TestHost::load (44100.0, 512);
        ASSERT_NE (plugin, nullptr);
        if (v.beforePrepare)
            plugin->releaseResources();

        juce::AudioBuffer<float> buffer (2, 512);
        long long position = 0;
        const auto betweenSteps = [&]
        {
            if (v.processBetweenSteps && !v.beforePrepare)
                processSine (*plugin, buffer, position);
            if (v.pumpMessages)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        };

        hostParameter (*plugin, "distortionType").setValueNotifyingHost (1.0f);
        hostParameter (*plugin, "distortion").setValueNotifyingHost (0.8f);
        hostParameter (*plugin, "tone").setValueNotifyingHost (0.3f);
        hostParameter (*plugin, "level").setValueNotifyingHost (0.7f);
        betweenSteps();

        if (v.fromOtherThread)
            std::thread ([&] { plugin->setCurrentProgram (3); }).join();
        else
            plugin->setCurrentProgram (3);
        betweenSteps();

        EXPECT_EQ (plugin->getCurrentProgram(), 3);
        for (const auto& e : program3)
            if (std::string (e.name) != "dryWet")
                EXPECT_NEAR (hostParameter (*plugin, e.name).getValue(), e.value, 1e-6f)
                    << e.name << " after the program change";

        hostParameter (*plugin, "dryWet").setValueNotifyingHost (0.6f);
        betweenSteps();

        if (v.beforePrepare)
        {
            plugin->prepareToPlay (44100.0, 512);
            betweenSteps();
        }

        juce::MemoryBlock s1;
        plugin->getStateInformation (s1);

        for (int b = 0; b < 87; ++b) // one second
        {
            processSine (*plugin, buffer, position);
            if (v.pumpMessages && b % 8 == 0)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
        }

        juce::MemoryBlock s2;
        plugin->getStateInformation (s2);
        EXPECT_TRUE (s1 == s2) << "the state saved before playing differs from the state after";

        for (const auto& e : program3)
            EXPECT_NEAR (hostParameter (*plugin, e.name).getValue(), e.value, 1e-6f)
                << e.name << " after playing";
        EXPECT_EQ (plugin->getCurrentProgram(), 3);

        // An instance restored from the first state plays exactly what this one plays.
        auto restored = VST3TestHost::load (44100.0, 512);
        ASSERT_NE (restored, nullptr);
        restored->setStateInformation (s1.getData(), (int)s1.getSize());
        for (auto* p : {plugin.get(), restored.get()})
        {
            p->releaseResources();
            p->prepareToPlay (44100.0, 512);
        }
        for (const auto& e : program3)
            EXPECT_NEAR (hostParameter (*restored, e.name).getValue(), e.value, 1e-5f)
                << e.name << " restored";

        long long positionA = 0, positionB = 0;
        juce::AudioBuffer<float> a (2, 512), b (2, 512);
        for (int block = 0; block < 40; ++block)
        {
            processSine (*plugin, a, positionA);
            processSine (*restored, b, positionB);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    ASSERT_EQ (a.getSample (c, i), b.getSample (c, i))
                        << "block " << block << " channel " << c;
        }
    }
}
