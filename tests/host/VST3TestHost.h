#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <utility>
#include <vector>

// Loads the built TarquelVR5812.vst3 bundle through JUCE's VST3 hosting.
namespace VST3TestHost
{
juce::File bundle();

// A fresh instance of the plug-in, prepared for the given rate and block size with the
// given layout, or a test failure when it cannot be loaded.
std::unique_ptr<juce::AudioPluginInstance>
load (double sampleRate = 44100.0, int blockSize = 512,
      const juce::AudioChannelSet& input = juce::AudioChannelSet::stereo(),
      const juce::AudioChannelSet& output = juce::AudioChannelSet::stereo());

// Processes one block in place.
void process (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& buffer);

// A host state whose plug-in document has every occurrence of each text replaced by another of
// the same length.
juce::MemoryBlock withDocumentText (const juce::MemoryBlock& hostState,
                                    const std::vector<std::pair<juce::String, juce::String>>& replacements);

// Index of the parameter the host sees with this name, or -1.
int parameterIndex (juce::AudioPluginInstance& plugin, const juce::String& name);
} // namespace VST3TestHost
