// The plug-in as a DAW drives it: automation while playing, program and type changes, every
// common rate, ragged block sizes, the three layouts, repeated loading, host bypass, clicks at
// switches and hostile input samples.

#include "VST3TestHost.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>

namespace
{
// Far above anything the circuits give at full level from a full-scale input.
constexpr float outputBound = 16.0f;

// A phase-continuous sine, as a host streams it block after block.
class SineSource
{
public:
    SineSource (double sampleRate, double frequency = 110.0, float amplitude = 0.5f)
        : increment_ (juce::MathConstants<double>::twoPi * frequency / sampleRate)
        , amplitude_ (amplitude)
    {
    }

    void fill (juce::AudioBuffer<float>& buffer, int numInputChannels)
    {
        buffer.clear();
        for (int i = 0; i < buffer.getNumSamples(); ++i, phase_ += increment_)
            for (int c = 0; c < numInputChannels; ++c)
                buffer.setSample (c, i, amplitude_ * (float)std::sin (phase_ + 0.5 * c));
    }

private:
    double phase_ = 0.0;
    double increment_;
    float amplitude_;
};

juce::AudioProcessorParameter& parameter (juce::AudioPluginInstance& plugin, const char* name)
{
    const auto index = VST3TestHost::parameterIndex (plugin, name);
    EXPECT_GE (index, 0) << name;
    return *plugin.getParameters()[juce::jmax (0, index)];
}

// Services the message loop between blocks, as a host's UI thread does while it plays.
void dispatchMessages (int milliseconds = 1)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Returns the first non-finite or out-of-bound sample as a message, or an empty string.
std::string checkOutput (const juce::AudioBuffer<float>& buffer, int numChannels, float bound = outputBound)
{
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto x = buffer.getSample (c, i);
            if (!std::isfinite (x) || std::abs (x) > bound)
                return "channel " + std::to_string (c) + " sample " + std::to_string (i) + " = " +
                       std::to_string (x);
        }
    return {};
}

// The output of channel 0 over a run of fixed-size blocks, with an action before some blocks.
struct Player
{
    juce::AudioPluginInstance& plugin;
    SineSource source;
    int blockSize;
    std::vector<float> output;

    void play (int numBlocks, const std::function<void (int)>& beforeBlock = {})
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        for (int b = 0; b < numBlocks; ++b)
        {
            if (beforeBlock)
                beforeBlock (b);
            source.fill (buffer, plugin.getTotalNumInputChannels());
            VST3TestHost::process (plugin, buffer);
            output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
            dispatchMessages();
        }
    }
};

float largestStep (const std::vector<float>& samples, size_t from, size_t to)
{
    float step = 0.0f;
    for (auto i = juce::jmax ((size_t)1, from); i < juce::jmin (to, samples.size()); ++i)
        step = juce::jmax (step, std::abs (samples[i] - samples[i - 1]));
    return step;
}

float rms (const std::vector<float>& samples, size_t from, size_t to)
{
    double sum = 0.0;
    for (auto i = from; i < to; ++i)
        sum += (double)samples[i] * samples[i];
    return (float)std::sqrt (sum / (double)juce::jmax ((size_t)1, to - from));
}
} // namespace

//==============================================================================
TEST (HostBehaviour, EveryParameterAutomatedAtEveryRateWithRaggedBlocks)
{
    const double rates[] = {44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0};
    constexpr int maxBlock = 4096;

    for (const auto rate : rates)
    {
        SCOPED_TRACE (rate);
        auto plugin = VST3TestHost::load (rate, maxBlock);
        ASSERT_NE (plugin, nullptr);
        auto& parameters = plugin->getParameters();

        juce::Random random (42);
        SineSource source (rate, 220.0, 0.9f);
        juce::AudioBuffer<float> buffer (2, maxBlock);
        int sizesSeen[2] = {maxBlock, 0};

        // Two seconds of audio in blocks of 1 to 4096 samples, the edges included, with a
        // random parameter automated before every block.
        const int edges[] = {1, 2, 3, 4095, maxBlock};
        for (int samples = 0, b = 0; samples < (int)rate * 2; ++b)
        {
            const auto n =
                b < 5 ? edges[b]
                      : (random.nextInt (4) == 0 ? 1 + random.nextInt (8) : 1 + random.nextInt (maxBlock));
            sizesSeen[0] = juce::jmin (sizesSeen[0], n);
            sizesSeen[1] = juce::jmax (sizesSeen[1], n);

            parameters[random.nextInt (8)]->setValueNotifyingHost (random.nextFloat());
            buffer.setSize (2, n, false, false, true);
            source.fill (buffer, 2);
            VST3TestHost::process (*plugin, buffer);
            ASSERT_EQ (checkOutput (buffer, 2), "") << "block " << b << " of " << n;
            samples += n;
            if (b % 16 == 0)
                dispatchMessages();
        }

        EXPECT_EQ (sizesSeen[0], 1);
        EXPECT_EQ (sizesSeen[1], maxBlock);
    }
}

TEST (HostBehaviour, ProgramTypeAndOversamplingChangesWhilePlayingInEveryLayout)
{
    using Set = juce::AudioChannelSet;
    const std::pair<Set, Set> layouts[] = {
        {Set::mono(), Set::mono()}, {Set::stereo(), Set::stereo()}, {Set::mono(), Set::stereo()}};

    for (const auto& [input, output] : layouts)
    {
        SCOPED_TRACE (input.getDescription() + " -> " + output.getDescription());
        auto plugin = VST3TestHost::load (44100.0, 512, input, output);
        ASSERT_NE (plugin, nullptr);
        ASSERT_EQ (plugin->getTotalNumInputChannels(), input.size());
        ASSERT_EQ (plugin->getTotalNumOutputChannels(), output.size());

        auto& type = parameter (*plugin, "distortionType");
        auto& oversampling = parameter (*plugin, "oversampling");
        auto& distortion = parameter (*plugin, "distortion");

        juce::Random random (7);
        SineSource source (44100.0);
        juce::AudioBuffer<float> buffer (2, 512);

        for (int b = 0; b < 600; ++b)
        {
            if (b % 20 == 5)
                type.setValueNotifyingHost ((float)random.nextInt (5) / 4.0f);
            if (b % 45 == 11)
                oversampling.setValueNotifyingHost ((float)random.nextInt (4) / 3.0f);
            if (b % 60 == 30)
                plugin->setCurrentProgram (random.nextInt (12));
            distortion.setValueNotifyingHost (random.nextFloat());

            source.fill (buffer, input.size());
            VST3TestHost::process (*plugin, buffer);
            ASSERT_EQ (checkOutput (buffer, output.size()), "") << "block " << b;

            // Mono in, stereo out: the second output is a copy of the first.
            if (input.size() == 1 && output.size() == 2)
                for (int i = 0; i < 512; ++i)
                    ASSERT_EQ (buffer.getSample (1, i), buffer.getSample (0, i)) << "block " << b;
            dispatchMessages();
        }

        EXPECT_GE (plugin->getCurrentProgram(), 0);
        EXPECT_LT (plugin->getCurrentProgram(), 12);
    }
}

TEST (HostBehaviour, CreatedAndDestroyedAHundredTimes)
{
    for (int i = 0; i < 100; ++i)
    {
        auto plugin = VST3TestHost::load (i % 2 == 0 ? 44100.0 : 96000.0, 64 + i);
        ASSERT_NE (plugin, nullptr) << i;

        // Every other instance also plays a little, so teardown happens mid-stream too.
        if (i % 2 == 0)
        {
            SineSource source (44100.0);
            juce::AudioBuffer<float> buffer (2, 64 + i);
            for (int b = 0; b < 4; ++b)
            {
                source.fill (buffer, 2);
                VST3TestHost::process (*plugin, buffer);
            }
            ASSERT_EQ (checkOutput (buffer, 2), "") << i;
        }
        plugin->releaseResources();
    }
}

TEST (HostBehaviour, HostBypassPassesTheInputAndProcessingResumes)
{
    auto plugin = VST3TestHost::load (44100.0, 512);
    ASSERT_NE (plugin, nullptr);
    parameter (*plugin, "distortion").setValueNotifyingHost (1.0f);

    SineSource source (44100.0);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    for (int b = 0; b < 40; ++b)
    {
        source.fill (buffer, 2);
        const auto in = buffer;
        plugin->processBlockBypassed (buffer, midi);
        ASSERT_EQ (checkOutput (buffer, 2), "") << b;
        if (b >= 4)
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    ASSERT_EQ (buffer.getSample (c, i), in.getSample (c, i)) << b;
    }

    for (int b = 0; b < 40; ++b)
    {
        source.fill (buffer, 2);
        VST3TestHost::process (*plugin, buffer);
        ASSERT_EQ (checkOutput (buffer, 2), "") << b;
    }
    EXPECT_GT (buffer.getMagnitude (0, 0, 512), 0.0f);
}

//==============================================================================
// The largest sample-to-sample step of the output while a switch happens is no larger than
// in steady playing before or after it, plus a small margin: the ramps and fades keep
// switches free of clicks.
TEST (HostBehaviour, SwitchesAddNoClicks)
{
    constexpr int blockSize = 256;
    constexpr int steadyBlocks = 200; // about 1.2 s: long enough for any fade to finish
    constexpr float relativeMargin = 0.05f;
    constexpr float absoluteMargin = 0.005f;

    struct Switch
    {
        const char* name;
        bool reloads; // a program load resets the model without a ramp and fades it in again
        std::function<void (juce::AudioPluginInstance&, int block)> setUp; // blocks 0 to 3
        std::function<void (juce::AudioPluginInstance&, int block)> flip;  // block 0
    };

    const auto set = [] (const char* name, float value)
    {
        return [=] (juce::AudioPluginInstance& p, int block)
        {
            if (block == 0)
                parameter (p, name).setValueNotifyingHost (value);
        };
    };

    const Switch switches[] = {
        {"effect off", false, set ("distortion", 0.7f), set ("onBypass", 0.0f)},
        {"effect on", false, set ("onBypass", 0.0f), set ("onBypass", 1.0f)},
        {"type Classic to Pro", false, set ("distortion", 0.7f), set ("distortionType", 1.0f)},
        {"type Heavy to Lead", false, set ("distortionType", 0.25f), set ("distortionType", 0.5f)},
        {"type Lead to Metal", false, set ("distortionType", 0.5f), set ("distortionType", 0.75f)},
        {"oversampling 1x to 4x", false, set ("distortion", 0.7f), set ("oversampling", 2.0f / 3.0f)},
        {"oversampling 8x to 2x", false, set ("oversampling", 1.0f), set ("oversampling", 1.0f / 3.0f)},
        {"program change",
         true, // program 1 holds other settings than the current program 0
               // A host delivers one value per parameter and block, so each step gets a block.
         [] (juce::AudioPluginInstance& p, int block)
         {
             if (block == 0)
                 p.setCurrentProgram (1);
             if (block == 1)
             {
                 parameter (p, "distortionType").setValueNotifyingHost (1.0f);
                 parameter (p, "distortion").setValueNotifyingHost (0.9f);
                 parameter (p, "level").setValueNotifyingHost (0.3f);
             }
             if (block == 2)
                 p.setCurrentProgram (0);
         },
         [] (juce::AudioPluginInstance& p, int block)
         {
             if (block == 0)
                 p.setCurrentProgram (1);
         }},
    };

    for (const auto& s : switches)
    {
        SCOPED_TRACE (s.name);
        auto plugin = VST3TestHost::load (44100.0, blockSize);
        ASSERT_NE (plugin, nullptr);

        Player player{*plugin, SineSource (44100.0, 110.0, 0.5f), blockSize, {}};
        player.play (4, [&] (int b) { s.setUp (*plugin, b); });
        player.play (steadyBlocks * 2);
        const auto switchAt = player.output.size();
        player.play (steadyBlocks * 2, [&] (int b) { s.flip (*plugin, b); });
        player.play (steadyBlocks);

        const auto steadyBlock = (size_t)(steadyBlocks * blockSize);
        const auto steadyBefore = largestStep (player.output, switchAt - steadyBlock, switchAt);
        const auto during = largestStep (player.output, switchAt - 1, switchAt + 2 * steadyBlock);
        const auto steadyAfter =
            largestStep (player.output, switchAt + 2 * steadyBlock, player.output.size());
        const auto steady = juce::jmax (steadyBefore, steadyAfter);

        std::cout << "[ figures  ] " << s.name << ": largest step " << during << ", steady " << steadyBefore
                  << " / " << steadyAfter << std::endl;
        EXPECT_GT (steady, 0.0f);

        if (s.reloads)
        {
            // The load itself drops from the old sound to the reset model's silence, never
            // beyond; from there the new sound fades in without a further click.
            float lastPeak = 0.0f;
            for (auto i = switchAt - steadyBlock; i < switchAt; ++i)
                lastPeak = juce::jmax (lastPeak, std::abs (player.output[i]));
            EXPECT_LE (std::abs (player.output[switchAt]), absoluteMargin);
            EXPECT_LE (during, lastPeak + steady + absoluteMargin);
            EXPECT_LE (largestStep (player.output, switchAt + 1, switchAt + 2 * steadyBlock),
                       steady * (1.0f + relativeMargin) + absoluteMargin);
            continue;
        }

        EXPECT_LE (during, steady * (1.0f + relativeMargin) + absoluteMargin)
            << "steady before " << steadyBefore << ", after " << steadyAfter;
    }
}

//==============================================================================
// Hostile input samples: the output stays finite, and the sound comes back once they stop.
TEST (HostBehaviour, BadInputSamplesKeepTheOutputFiniteAndTheSoundReturns)
{
    constexpr int blockSize = 256;
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<float>::infinity();

    struct Case
    {
        const char* name;
        float value;
    };
    const Case cases[] = {{"NaN", nan},           {"+inf", inf},         {"-inf", -inf},
                          {"denormal", 1.0e-40f}, {"1e30", 1.0e30f},     {"-1e30", -1.0e30f},
                          {"FLT_MAX", FLT_MAX},   {"-FLT_MAX", -FLT_MAX}};

    for (int type = 0; type < 5; ++type)
    {
        for (const auto& [name, value] : cases)
        {
            SCOPED_TRACE (std::string (name) + ", type " + std::to_string (type));
            auto plugin = VST3TestHost::load (44100.0, blockSize);
            ASSERT_NE (plugin, nullptr);
            parameter (*plugin, "distortionType").setValueNotifyingHost ((float)type / 4.0f);
            parameter (*plugin, "oversampling").setValueNotifyingHost ((float)(type % 4) / 3.0f);
            parameter (*plugin, "dryWet").setValueNotifyingHost (0.7f);

            Player player{*plugin, SineSource (44100.0), blockSize, {}};
            juce::AudioBuffer<float> buffer (2, blockSize);
            const auto playBlocks = [&] (int numBlocks, bool bad)
            {
                for (int b = 0; b < numBlocks; ++b)
                {
                    player.source.fill (buffer, 2);
                    if (bad) // a lone bad sample, a run of them, and one whole block
                        for (int i = 0; i < blockSize; ++i)
                            if (b == 2 || i == 17 || (i >= 100 && i < 140))
                                for (int c = 0; c < 2; ++c)
                                    buffer.setSample (c, i, value);
                    VST3TestHost::process (*plugin, buffer);
                    // Huge finite input reaches the output through the dry share of the mix;
                    // it must not overflow.
                    ASSERT_EQ (checkOutput (buffer, 2, bad ? FLT_MAX : outputBound), "")
                        << (bad ? "bad" : "clean") << " block " << b;
                    player.output.insert (player.output.end(), buffer.getReadPointer (0),
                                          buffer.getReadPointer (0) + blockSize);
                    dispatchMessages();
                }
            };

            playBlocks (200, false);
            const auto before =
                rms (player.output, player.output.size() - 50 * blockSize, player.output.size());
            playBlocks (4, true);
            playBlocks (200, false);
            const auto after =
                rms (player.output, player.output.size() - 50 * blockSize, player.output.size());

            EXPECT_GT (before, 0.01f);
            EXPECT_NEAR (after, before, 0.1f * before);
        }
    }
}
