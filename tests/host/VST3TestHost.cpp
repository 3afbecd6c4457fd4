#include "VST3TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace VST3TestHost
{
juce::File bundle()
{
    return juce::File (TARQUEL_VST3_BUNDLE);
}

std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate, int blockSize,
                                                 const juce::AudioChannelSet& input,
                                                 const juce::AudioChannelSet& output)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle().getFullPathName());
    if (types.isEmpty())
    {
        ADD_FAILURE() << "no plug-in found in " << bundle().getFullPathName();
        return {};
    }

    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
    if (instance == nullptr)
    {
        ADD_FAILURE() << "could not load the plug-in: " << error;
        return {};
    }

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (input);
    layout.outputBuses.add (output);
    if (!instance->setBusesLayout (layout))
        ADD_FAILURE() << "layout refused: " << input.getDescription() << " -> " << output.getDescription();

    instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
    instance->prepareToPlay (sampleRate, blockSize);
    return instance;
}

void process (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    plugin.processBlock (buffer, midi);
}

// The plug-in's document inside the host's state: the component state, base64 in the hosting's
// XML, with every occurrence of each text replaced by another of the same length, so the framing
// lengths around the document stay right.
juce::MemoryBlock withDocumentText (const juce::MemoryBlock& hostState,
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

int parameterIndex (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (100) == name)
            return parameter->getParameterIndex();
    return -1;
}
} // namespace VST3TestHost
