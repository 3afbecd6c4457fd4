#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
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

// The same for the plug-in's component state itself.
juce::MemoryBlock withComponentText (const juce::MemoryBlock& componentState,
                                     const std::vector<std::pair<juce::String, juce::String>>& replacements);

// Index of the parameter the host sees with this name, or -1.
int parameterIndex (juce::AudioPluginInstance& plugin, const juce::String& name);

// The parameter the host sees with this name (a test failure and the first one when there is none).
juce::AudioProcessorParameter& parameter (juce::AudioPluginInstance& plugin, const juce::String& name);

// The blocks within which a host's controls follow a change it made: a few, as a user sees it. The
// bound is for a fault; on an idle machine they follow within FEW_MEASURED.
constexpr int fewBlocks = 16;

// A parameter's value the host should show.
struct Expected
{
    const char* name;
    float value;
};
// The first program as the plug-in starts, and the fifth with the host's own Heavy, tone 0.8 and 2x.
extern const std::vector<Expected> firstProgram, fifthProgram;

// Counts the edit gestures the plug-in starts with the host (its beginEdit calls), which a host
// records as the user's. (This hosting tells the plug-in's edits from its other notices to no
// listener: both reach the parameters' listeners alike.)
class GestureCounter : private juce::AudioProcessorListener
{
public:
    explicit GestureCounter (juce::AudioPluginInstance& plugin);
    ~GestureCounter() override;

    int gestures() const { return gestures_.load(); }

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures_; }

    juce::AudioPluginInstance& plugin_;
    std::atomic<int> gestures_{0};
};

// Blocks of a phase-continuous sine processed on a thread of the host's own, paced as a DAW's audio
// thread paces them, while the test's thread (the host's message thread) dispatches messages. On
// the thread that dispatches, the plug-in's wrapper would turn parameter notices into edits, which
// is not what a DAW sees.
class AudioThread
{
public:
    explicit AudioThread (juce::AudioPluginInstance& plugin, bool startPaused = false);

    // Any host's blocks: `processBlock` processes one block of `blockTime`, and `dispatch` services
    // the host's message loop for a moment.
    AudioThread (std::function<void()> processBlock, std::chrono::microseconds blockTime,
                 std::function<void()> dispatch, bool startPaused = false);
    ~AudioThread();

    // Dispatches messages on the calling thread until the audio thread has processed `count` more
    // blocks than when called. Only a fault (blocks that never come) ends it otherwise, as a test
    // failure.
    bool waitForBlocks (int count);

    // Dispatches messages until the condition holds, checked after each block, for at most
    // `maxBlocks` blocks: the number of blocks it took, or -1 when it never held.
    int blocksUntil (const std::function<bool()>& condition, int maxBlocks);

    // Holds processing between two blocks until resume(), as a host does for an idle or inactive
    // track, or while it prepares the plug-in again.
    void pause();
    void resume();

    std::int64_t blocksProcessed() const { return blocks_.load(); }

private:
    void run();

    const std::function<void()> processBlock_, dispatch_;
    const std::chrono::microseconds blockTime_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool paused_ = false, inBlock_ = false, stop_ = false;
    std::atomic<std::int64_t> blocks_{0};
    std::thread thread_;
};
} // namespace VST3TestHost
