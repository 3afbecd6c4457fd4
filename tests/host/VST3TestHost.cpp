/*
 * Loads and drives the built plug-in through JUCE's VST3 hosting: load prepares a fresh instance,
 * and process and AudioThread push audio through it. withDocumentText unpacks the component chunk
 * from the host's XML state and hands it to withComponentText, which rewrites the plug-in's XML
 * document in place. AudioThread runs blocks on its own thread, and pause, resume and the
 * destructor steer it through flags guarded by mutex_ and signalled on changed_. Meanwhile
 * waitForBlocks and blocksUntil watch the atomic block count while running the dispatch function
 * on the caller's thread.
 */
#include "VST3TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace VST3TestHost
{
juce::File bundle()
{
    // The path comes from a preprocessor macro, so it is fixed when the tests are built.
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
    // Only the first type found in the bundle is instantiated.
    auto instance = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
    if (instance == nullptr)
    {
        ADD_FAILURE() << "could not load the plug-in: " << error;
        return {};
    }

    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (input);
    layout.outputBuses.add (output);
    // A refused layout is reported as a failure, but the instance is still prepared and returned.
    if (!instance->setBusesLayout (layout))
        ADD_FAILURE() << "layout refused: " << input.getDescription() << " -> " << output.getDescription();

    // Both calls are needed: getSampleRate and getBlockSize then report these values, and
    // sineBlocks and blockTime read them.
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
    // Without parseable XML or an IComponent child, the state is returned unchanged after the
    // failure.
    auto root = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int)hostState.getSize());
    auto* component = root != nullptr ? root->getChildByName ("IComponent") : nullptr;
    if (component == nullptr)
    {
        ADD_FAILURE() << "no component state in the host's state";
        return hostState;
    }

    juce::MemoryBlock chunk;
    // The element's text is the base64 of the component's binary chunk.
    EXPECT_TRUE (chunk.fromBase64Encoding (component->getAllSubText()));
    chunk = withComponentText (chunk, replacements);

    // The old base64 text is replaced, not appended to, so the element holds only the new chunk.
    component->deleteAllTextElements();
    component->addTextElement (chunk.toBase64Encoding());
    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*root, result);
    return result;
}

juce::MemoryBlock withComponentText (const juce::MemoryBlock& componentState,
                                     const std::vector<std::pair<juce::String, juce::String>>& replacements)
{
    // The chunk is binary around the document, which ends at its terminating zero byte.
    auto chunk = componentState;
    const auto* bytes = static_cast<const char*> (chunk.getData());
    const auto* bytesEnd = bytes + chunk.getSize();
    const char xmlStart[] = "<?xml";
    // The document is the bytes from the first "<?xml" (5 characters) to the first zero byte after
    // it, or to the chunk's end.
    const auto* documentStart = std::search (bytes, bytesEnd, xmlStart, xmlStart + 5);
    const auto* documentEnd = std::find (documentStart, bytesEnd, '\0');
    if (documentStart == bytesEnd)
    {
        ADD_FAILURE() << "no document in the component state";
        return componentState;
    }

    auto text = juce::String::fromUTF8 (documentStart, (int)(documentEnd - documentStart));
    for (const auto& [from, to] : replacements)
    {
        // Equal lengths alone do not fix the byte count under multi-byte characters, hence the
        // byte check after the loop.
        EXPECT_EQ (from.length(), to.length());
        EXPECT_TRUE (text.contains (from)) << from;
        text = text.replace (from, to);
    }
    EXPECT_EQ (text.getNumBytesAsUTF8(), (size_t)(documentEnd - documentStart));
    // The new text overwrites the old bytes at the same offset, leaving the binary framing before
    // and after it untouched.
    chunk.copyFrom (text.toRawUTF8(), (int)(documentStart - bytes), text.getNumBytesAsUTF8());
    return chunk;
}

int parameterIndex (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    // The first parameter whose name, cut at 100 characters, matches wins.
    for (auto* parameter : plugin.getParameters())
        if (parameter->getName (100) == name)
            return parameter->getParameterIndex();
    return -1;
}

juce::AudioProcessorParameter& parameter (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    const auto index = parameterIndex (plugin, name);
    EXPECT_GE (index, 0) << name;
    // Clamping -1 to 0 needs the plug-in to have at least one parameter.
    return *plugin.getParameters()[juce::jmax (0, index)];
}

const std::vector<Expected> firstProgram = {
    {"onBypass", 1.0f}, {"inputVol", 0.5f}, {"distortionType", 0.0f}, {"distortion", 0.5f},
    {"tone", 0.5f},     {"level", 0.5f},    {"dryWet", 1.0f},         {"oversampling", 0.0f}};
const std::vector<Expected> fifthProgram = {
    {"onBypass", 1.0f}, {"inputVol", 0.5f}, {"distortionType", 0.25f}, {"distortion", 0.5f},
    {"tone", 0.8f},     {"level", 0.5f},    {"dryWet", 1.0f},          {"oversampling", 1.0f / 3.0f}};

GestureCounter::GestureCounter (juce::AudioPluginInstance& plugin)
    : plugin_ (plugin)
{
    // The listener stays registered until the destructor removes it, so the counter must not
    // outlive the plug-in.
    plugin_.addListener (this);
}

GestureCounter::~GestureCounter()
{
    plugin_.removeListener (this);
}

namespace
{
// One block of a phase-continuous sine through the plug-in, in place.
std::function<void()> sineBlocks (juce::AudioPluginInstance& plugin)
{
    struct Blocks
    {
        juce::AudioPluginInstance& plugin;
        juce::AudioBuffer<float> buffer;
        juce::MidiBuffer midi;
        double phase = 0.0;

        void operator()()
        {
            buffer.clear();
            // Input channels beyond the buffer are skipped, and output-only channels stay zero
            // from the clear.
            const auto inputs = juce::jmin (plugin.getTotalNumInputChannels(), buffer.getNumChannels());
            // Each channel is offset by c radians. The step of 0.0313 radians per sample at 44100
            // Hz gives 0.0313 × 44100 / 2π ≈ 220 Hz.
            for (int i = 0; i < buffer.getNumSamples(); ++i, phase += 0.0313)
                for (int c = 0; c < inputs; ++c)
                    buffer.setSample (c, i, 0.5f * (float)std::sin (phase + c));
            midi.clear();
            plugin.processBlock (buffer, midi);
        }
    };
    const auto channels =
        juce::jmax (2, plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    // The shared state keeps the lambda copyable as a std::function while the phase carries on
    // from call to call.
    return [blocks = std::make_shared<Blocks> (Blocks{
                plugin, juce::AudioBuffer<float> (channels, juce::jmax (1, plugin.getBlockSize())), {}})]
    { (*blocks)(); };
}

std::chrono::microseconds blockTime (const juce::AudioPluginInstance& plugin)
{
    // For example, 512 samples at 44100 Hz give 1e6 × 512 / 44100 = 11609 µs, truncated.
    return std::chrono::microseconds ((std::int64_t) (1.0e6 * juce::jmax (1, plugin.getBlockSize()) /
                                                      juce::jmax (1.0, plugin.getSampleRate())));
}
} // namespace

AudioThread::AudioThread (juce::AudioPluginInstance& plugin, bool startPaused)
    : AudioThread (
          sineBlocks (plugin), blockTime (plugin),
          [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (2); }, startPaused)
{
}

AudioThread::AudioThread (std::function<void()> processBlock, std::chrono::microseconds blockTime,
                          std::function<void()> dispatch, bool startPaused)
    : processBlock_ (std::move (processBlock))
    , dispatch_ (std::move (dispatch))
    , blockTime_ (blockTime)
    , paused_ (startPaused)
    , thread_ ([this] { run(); })
{
}

AudioThread::~AudioThread()
{
    {
        const std::lock_guard<std::mutex> lock (mutex_);
        // Setting stop_ under the lock keeps the thread's wait predicates from missing it.
        stop_ = true;
    }
    changed_.notify_all();
    // Joining here ends run before the members it uses are destroyed.
    thread_.join();
}

void AudioThread::run()
{
    std::unique_lock<std::mutex> lock (mutex_);
    while (!stop_)
    {
        if (paused_)
        {
            changed_.wait (lock, [this] { return stop_ || !paused_; });
            // Going round the loop again rechecks stop_ after a resume or stop.
            continue;
        }

        // inBlock_ lets pause wait for a block in progress, while the lock is released so other
        // threads are not held for the block's length.
        inBlock_ = true;
        lock.unlock();
        processBlock_();
        ++blocks_;
        lock.lock();
        inBlock_ = false;
        changed_.notify_all();

        // A DAW's audio thread asks for the next block about a block's time later.
        changed_.wait_for (lock, blockTime_, [this] { return stop_ || paused_; });
    }
}

bool AudioThread::waitForBlocks (int count)
{
    // The target is relative to the count at the call.
    const auto target = blocks_.load() + count;
    // The time only bounds a fault, far beyond what a loaded machine under a sanitizer takes.
    const auto end = juce::Time::getMillisecondCounter() + 60000u;
    while (blocks_.load() < target)
    {
        {
            const std::lock_guard<std::mutex> lock (mutex_);
            // A paused thread would never reach the target, so this fails at once instead of after
            // a minute.
            if (paused_)
            {
                ADD_FAILURE() << "waiting for blocks while the audio thread is paused";
                return false;
            }
        }
        if (juce::Time::getMillisecondCounter() > end)
        {
            ADD_FAILURE() << "the audio thread processed no block for a minute";
            return false;
        }
        // Messages are serviced on the calling thread, the host's message thread, between checks
        // of the count.
        dispatch_();
    }
    return true;
}

int AudioThread::blocksUntil (const std::function<bool()>& condition, int maxBlocks)
{
    // The condition is checked before any wait, so it returns 0 when it already holds. With
    // maxBlocks 3 it checks four times and waits for three blocks.
    for (int blocks = 0; blocks <= maxBlocks; ++blocks)
    {
        if (condition())
            return blocks;
        if (blocks < maxBlocks && !waitForBlocks (1))
            return -1;
    }
    return -1;
}

void AudioThread::pause()
{
    std::unique_lock<std::mutex> lock (mutex_);
    paused_ = true;
    changed_.notify_all();
    // Returns only once no block is running; setting paused_ first also ends run's wait_for early.
    changed_.wait (lock, [this] { return !inBlock_; });
}

void AudioThread::resume()
{
    {
        const std::lock_guard<std::mutex> lock (mutex_);
        // Notifying after the unlock wakes run's paused wait, which then sees paused_ false.
        paused_ = false;
    }
    changed_.notify_all();
}
} // namespace VST3TestHost
