// Values a host is sent when it changes the program off the plug-in's message thread, with blocks on
// an audio thread of its own: a stored state may hold anything a document says, but the host's
// parameters show each parameter's own value within a few blocks, never another one, and never with
// an edit gesture.

#include "VST3TestHost.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
// Every value the host receives for its parameters, whichever road it takes: the plug-in's edit
// calls to the host's component handler (which the hosting attaches to the plug-in) and the
// values the plug-in reports after a block both reach the host's parameter objects.
class ReceivedValues : private juce::AudioProcessorParameter::Listener
{
public:
    explicit ReceivedValues (juce::AudioPluginInstance& pluginIn)
        : plugin (pluginIn)
    {
        for (auto* parameter : plugin.getParameters())
            parameter->addListener (this);
    }

    ~ReceivedValues() override
    {
        for (auto* parameter : plugin.getParameters())
            parameter->removeListener (this);
    }

    std::map<int, std::vector<float>> take()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return values;
    }

private:
    void parameterValueChanged (int index, float value) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        values[index].push_back (value);
    }
    void parameterGestureChanged (int, bool) override {}

    juce::AudioPluginInstance& plugin;
    std::mutex mutex;
    std::map<int, std::vector<float>> values;
};

juce::String storedValue (const char* name, const char* text)
{
    return juce::String ("property=\"") + name + "\" type=\"number\">" + text + "<";
}
} // namespace

TEST (HostThreads, ProgramChangeOffTheMessageThreadSendsOnlyEachParametersOwnValue)
{
    auto plugin = VST3TestHost::load (44100.0, 512);
    ASSERT_NE (plugin, nullptr);

    // Every program of the state holds values outside the parameters' ranges; a value that reads
    // as infinite counts as 0, as it does wherever a document is read.
    struct Case
    {
        const char* name;
        const char* stored;
        const char* replacement;
        float expected;
    };
    const Case cases[] = {
        {"tone", "0.50000", "5.00000", 1.0f},       {"level", "0.50000", "-3.0000", 0.0f},
        {"distortion", "0.50000", "1.00e30", 1.0f}, {"inputVol", "0.50000", "1.0e999", 0.0f},
        {"distortionType", "0", "9", 1.0f},
    };
    std::vector<std::pair<juce::String, juce::String>> replacements;
    for (const auto& c : cases)
        replacements.emplace_back (storedValue (c.name, c.stored), storedValue (c.name, c.replacement));

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    const auto changed = VST3TestHost::withDocumentText (state, replacements);
    plugin->setStateInformation (changed.getData(), (int)changed.getSize());

    VST3TestHost::AudioThread audio (*plugin);
    audio.waitForBlocks (4);

    // The host's own values on the first program, each away from what the third one gives.
    for (const auto& c : cases)
        VST3TestHost::parameter (*plugin, c.name).setValueNotifyingHost (c.expected == 1.0f ? 0.25f : 0.75f);
    audio.waitForBlocks (4);

    ReceivedValues received (*plugin);
    VST3TestHost::GestureCounter counter (*plugin);
    std::thread ([&] { plugin->setCurrentProgram (3); }).join();

    const auto showsProgram = [&]
    {
        for (const auto& c : cases)
            if (VST3TestHost::parameter (*plugin, c.name).getValue() != c.expected)
                return false;
        return true;
    };
    const auto blocks = audio.blocksUntil (showsProgram, VST3TestHost::fewBlocks);
    EXPECT_GE (blocks, 0) << "the host's parameters never showed the third program";
    audio.waitForBlocks (4);

    EXPECT_EQ (plugin->getCurrentProgram(), 3);
    const auto values = received.take();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto index = VST3TestHost::parameterIndex (*plugin, c.name);
        ASSERT_GE (index, 0);
        EXPECT_EQ (plugin->getParameters()[index]->getValue(), c.expected);
        const auto sent = values.find (index);
        if (sent == values.end())
            ADD_FAILURE() << "the host never heard the value";
        else
            for (const auto value : sent->second)
                EXPECT_EQ (value, c.expected) << "the host was sent another value";
    }
    EXPECT_EQ (counter.gestures(), 0) << "the host recorded gestures it never made";
}
