#include "VST3TestHost.h"

#include <gtest/gtest.h>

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

int parameterIndex (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (100) == name)
            return parameter->getParameterIndex();
    return -1;
}
} // namespace VST3TestHost
