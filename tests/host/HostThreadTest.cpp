// Values a host is sent when a program change comes off the message thread: a stored state may
// hold anything a document says, but the host only ever sees each parameter's own value.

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

// The plug-in's document inside the host's state: the component state, base64 in the hosting's
// XML. Every stored value of a parameter is replaced by text of the same length, so the framing
// lengths around the document stay right.
juce::MemoryBlock withStoredValues (const juce::MemoryBlock& hostState,
                                    const std::vector<std::pair<juce::String, juce::String>>& replacements)
{
    auto root = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int)hostState.getSize());
    auto* component = root != nullptr ? root->getChildByName ("IComponent") : nullptr;
    if (component == nullptr)
    {
        ADD_FAILURE() << "no component state in the host's state";
        return hostState;
    }

    // The chunk is binary around the document, which ends at its terminating zero byte.
    juce::MemoryBlock chunk;
    EXPECT_TRUE (chunk.fromBase64Encoding (component->getAllSubText()));
    const auto* bytes = static_cast<const char*> (chunk.getData());
    const auto* bytesEnd = bytes + chunk.getSize();
    const char xmlStart[] = "<?xml";
    const auto* documentStart = std::search (bytes, bytesEnd, xmlStart, xmlStart + 5);
    const auto* documentEnd = std::find (documentStart, bytesEnd, '\0');
    if (documentStart == bytesEnd)
    {
        ADD_FAILURE() << "no document in the component state";
        return hostState;
    }

    auto text = juce::String::fromUTF8 (documentStart, (int)(documentEnd - documentStart));
    for (const auto& [from, to] : replacements)
    {
        EXPECT_EQ (from.length(), to.length());
        EXPECT_TRUE (text.contains (from)) << from;
        text = text.replace (from, to);
    }
    EXPECT_EQ (text.getNumBytesAsUTF8(), (size_t)(documentEnd - documentStart));
    chunk.copyFrom (text.toRawUTF8(), (int)(documentStart - bytes), text.getNumBytesAsUTF8());

    component->deleteAllTextElements();
    component->addTextElement (chunk.toBase64Encoding());
    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*root, result);
    return result;
}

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
    const auto changed = withStoredValues (state, replacements);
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

    // The change reaches the plug-in with the next block or message; wait until the host has
    // heard of every parameter the program sets, then a little longer for anything late.
    const char* const programParameters[] = {"onBypass", "inputVol", "distortionType", "distortion",
                                             "tone",     "level",    "dryWet",         "oversampling"};
    const auto allHeard = [&]
    {
        const auto values = received.take();
        return std::all_of (std::begin (programParameters), std::end (programParameters),
                            [&] (const char* name)
                            { return values.count (VST3TestHost::parameterIndex (*plugin, name)) != 0; });
    };
    for (int i = 0; i < 300 && !allHeard(); ++i)
        playAndDispatch();
    for (int i = 0; i < 5; ++i)
        playAndDispatch();

    const auto values = received.take();
    EXPECT_EQ (plugin->getCurrentProgram(), 3);
    EXPECT_FALSE (values.empty()) << "the host was told of no value";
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
        EXPECT_TRUE (values.count (index) != 0) << c.name << " never reached the host";
    }
}
