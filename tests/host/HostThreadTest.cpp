// Values a host is sent when it changes the program off the plug-in's message thread: a stored
// state may hold anything a document says, but the host only ever sees each parameter's own value,
// and never as an edit of its parameters.

#include "VST3TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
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

    juce::AudioBuffer<float> buffer (2, 512);
    const auto playAndDispatch = [&]
    {
        buffer.clear();
        VST3TestHost::process (*plugin, buffer);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    };
    for (int i = 0; i < 5; ++i)
        playAndDispatch();

    ReceivedValues received (*plugin);
    std::thread ([&] { plugin->setCurrentProgram (3); }).join();

    // The change reaches the plug-in with the next message; the plug-in reports the values with
    // the blocks after it, which this hosting passes to its edit controller.
    for (int i = 0; i < 20 && plugin->getCurrentProgram() != 3; ++i)
        playAndDispatch();
    for (int i = 0; i < 5; ++i)
        playAndDispatch();

    const auto values = received.take();
    EXPECT_EQ (plugin->getCurrentProgram(), 3);
    for (const auto& [index, sent] : values)
    {
        const auto readBack = plugin->getParameters()[index]->getValue();
        for (const auto value : sent)
        {
            EXPECT_TRUE (value >= 0.0f && value <= 1.0f) << "parameter " << index << " sent " << value;
            EXPECT_EQ (value, readBack) << "parameter " << index;
        }
    }
    for (const auto& c : cases)
    {
        const auto index = VST3TestHost::parameterIndex (*plugin, c.name);
        ASSERT_GE (index, 0) << c.name;
        EXPECT_EQ (plugin->getParameters()[index]->getValue(), c.expected) << c.name;
        EXPECT_EQ (values.count (index), 0u) << c.name << " came back to the host as an edit";
    }
}
