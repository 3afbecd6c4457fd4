/*
 * Tests a hosted VST3 plug-in through JUCE's plug-in hosting. A custom main installs a gtest
 * environment that keeps one JUCE GUI initialiser alive for the whole run. Each test loads an
 * instance with VST3TestHost::load, sets parameters by name with setValueNotifyingHost, pushes
 * sine blocks through VST3TestHost::process and inspects the output. The checks cover the
 * parameter list and programs, a bit-identical dry path, finite and bounded output at each type,
 * rate and oversampling factor, state round trips, click-free switching of type and oversampling,
 * and a distinct harmonic spectrum for each type. Harmonic levels are measured by correlating the
 * output with one frequency at a time.
 */
#include "VST3TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace
{
// JUCE's hosting needs its message manager; one for the whole run.
class JuceEnvironment : public ::testing::Environment
{
public:
    // Built in SetUp before the first test and destroyed in TearDown after the last, so the
    // message manager exists for every load, every test and every runDispatchLoopUntil call.
    void SetUp() override { gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { gui.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
};

// Each call restarts at phase zero, with channel c shifted by c radians, so two calls with the
// same arguments give identical buffers; tests rely on this to feed two instances the same input.
juce::AudioBuffer<float> sine (int channels, int n, float frequency = 220.0f, double rate = 44100.0)
{
    juce::AudioBuffer<float> buffer (channels, n);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            buffer.setSample (
                c, i,
                0.5f * std::sin (juce::MathConstants<float>::twoPi * frequency * (float)i / (float)rate +
                                 (float)c));
    return buffer;
}
} // namespace

// gtest takes ownership of the environment; registering it before RUN_ALL_TESTS makes its SetUp
// run before any test body.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new JuceEnvironment());
    return RUN_ALL_TESTS();
}

TEST (HostedPlugin, ShowsTheEightParametersAndTwelvePrograms)
{
    auto plugin = VST3TestHost::load();
    ASSERT_NE (plugin, nullptr);

    EXPECT_EQ (plugin->getName(), "Tarquel VR5812");

    struct Expected
    {
        const char* name;
        float defaultValue;
    };
    // dryWet defaults to fully wet (1.0) here; each entry is checked both as the declared default
    // and as the value the fresh instance shows.
    const Expected expected[] = {{"onBypass", 1.0f},   {"inputVol", 0.5f},    {"distortionType", 0.0f},
                                 {"distortion", 0.5f}, {"tone", 0.5f},        {"level", 0.5f},
                                 {"dryWet", 1.0f},     {"oversampling", 0.0f}};

    for (const auto& e : expected)
    {
        const auto index = VST3TestHost::parameterIndex (*plugin, e.name);
        ASSERT_GE (index, 0) << e.name;
        auto* parameter = plugin->getParameters()[index];
        EXPECT_FLOAT_EQ (parameter->getDefaultValue(), e.defaultValue) << e.name;
        EXPECT_FLOAT_EQ (parameter->getValue(), e.defaultValue) << e.name;
    }

    // Five steps, one per entry of typeNames further down; the tests select a type with the value
    // t / 4.
    EXPECT_EQ (
        plugin->getParameters()[VST3TestHost::parameterIndex (*plugin, "distortionType")]->getNumSteps(), 5);

    ASSERT_EQ (plugin->getNumPrograms(), 12);
    for (int p = 0; p < 12; ++p)
        EXPECT_EQ (plugin->getProgramName (p), "Init") << p;
}

TEST (HostedPlugin, DryPathIsBitIdenticalInStereoAndMonoToStereo)
{
    // With the mix fully dry at 1x the output is the input, sample for sample.
    for (const auto& input : {juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono()})
    {
        SCOPED_TRACE (input.getDescription());
        auto plugin = VST3TestHost::load (44100.0, 512, input, juce::AudioChannelSet::stereo());
        ASSERT_NE (plugin, nullptr);
        // 0 is the fully dry end of dryWet.
        plugin->getParameters()[VST3TestHost::parameterIndex (*plugin, "dryWet")]->setValueNotifyingHost (
            0.0f);

        for (int block = 0; block < 8; ++block)
        {
            // process works in place, so the input is copied before the call; because sine
            // restarts at phase zero, every block carries the same input.
            auto buffer = sine (2, 512);
            const auto in = buffer;
            VST3TestHost::process (*plugin, buffer);
            if (block < 4)
                continue; // let parameter changes settle
            for (int i = 0; i < 512; ++i)
            {
                ASSERT_EQ (buffer.getSample (0, i), in.getSample (0, i)) << i;
                // With a mono input bus, the one input channel is channel 0, so both output
                // channels must equal it.
                const auto expectedRight = input.size() == 1 ? in.getSample (0, i) : in.getSample (1, i);
                ASSERT_EQ (buffer.getSample (1, i), expectedRight) << i;
            }
        }
    }
}

TEST (HostedPlugin, ProcessesEveryTypeWithFiniteOutput)
{
    auto plugin = VST3TestHost::load();
    ASSERT_NE (plugin, nullptr);
    auto* type = plugin->getParameters()[VST3TestHost::parameterIndex (*plugin, "distortionType")];

    for (int t = 0; t < 5; ++t)
    {
        // t / 4 gives 0, 0.25, 0.5, 0.75 and 1, one value for each of the five steps.
        type->setValueNotifyingHost ((float)t / 4.0f);
        for (int block = 0; block < 20; ++block)
        {
            auto buffer = sine (2, 512);
            VST3TestHost::process (*plugin, buffer);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (c, i))) << "type " << t;
        }
    }
}

TEST (HostedPlugin, StateRoundTripsBetweenInstances)
{
    auto first = VST3TestHost::load();
    ASSERT_NE (first, nullptr);

    // Move away from the defaults: a type, settings and another program.
    const std::pair<const char*, float> settings[] = {{"distortionType", 0.75f},
                                                      {"distortion", 0.8f},
                                                      {"tone", 0.3f},
                                                      {"level", 0.6f},
                                                      {"oversampling", 1.0f / 3.0f}};
    for (const auto& [name, value] : settings)
        first->getParameters()[VST3TestHost::parameterIndex (*first, name)]->setValueNotifyingHost (value);

    juce::MemoryBlock state;
    first->getStateInformation (state);

    auto second = VST3TestHost::load();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), (int)state.getSize());

    // Documents store values with five decimals.
    for (int i = 0; i < first->getParameters().size(); ++i)
        EXPECT_NEAR (first->getParameters()[i]->getValue(), second->getParameters()[i]->getValue(), 1e-5)
            << i;
    for (int p = 0; p < 12; ++p)
        EXPECT_EQ (first->getProgramName (p), second->getProgramName (p));
    EXPECT_EQ (first->getCurrentProgram(), second->getCurrentProgram());

    // Both restart from the same state, so the same input gives the same output.
    for (auto* plugin : {first.get(), second.get()})
    {
        // Loading the same state into both instances and preparing them again lets them start from
        // the same point; the comparison below then demands exact equality rather than a
        // tolerance.
        plugin->setStateInformation (state.getData(), (int)state.getSize());
        plugin->prepareToPlay (44100.0, 512);
    }
    for (int block = 0; block < 20; ++block)
    {
        auto a = sine (2, 512), b = sine (2, 512);
        VST3TestHost::process (*first, a);
        VST3TestHost::process (*second, b);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << block << "/" << c << "/" << i;
    }
}

namespace
{
juce::AudioProcessorParameter* parameter (juce::AudioPluginInstance& plugin, const char* name)
{
    // Looks the name up again on each call; callers pass names that the first test checks exist.
    return plugin.getParameters()[VST3TestHost::parameterIndex (plugin, name)];
}

// Stereo 220 Hz sine blocks with a running phase.
struct SineSource
{
    double rate;
    // Counts samples across calls, so consecutive blocks continue the wave without a phase jump,
    // and harmonic can align its reference with the absolute sample index.
    long long position = 0;

    juce::AudioBuffer<float> next (int n)
    {
        juce::AudioBuffer<float> buffer (2, n);
        for (int i = 0; i < n; ++i, ++position)
        {
            const auto v = (float)(0.5 * std::sin (juce::MathConstants<double>::twoPi * 220.0 *
                                                   (double)position / rate));
            buffer.setSample (0, i, v);
            buffer.setSample (1, i, v);
        }
        return buffer;
    }
};

// Amplitude of the k-th harmonic of 220 Hz in the left channel.
double harmonic (const juce::AudioBuffer<float>& buffer, long long start, double rate, int k)
{
    // Correlates the left channel with a sine and a cosine at k × 220 Hz, with phase taken from
    // the absolute index start + i. The amplitude is 2·√(s² + c²) / N. For example, a 0.5 sine at
    // 220 Hz over whole periods gives s ≈ N/4 and c ≈ 0, which returns 0.5.
    double s = 0.0, c = 0.0;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const double w = juce::MathConstants<double>::twoPi * 220.0 * k * (double)(start + i) / rate;
        s += buffer.getSample (0, i) * std::sin (w);
        c += buffer.getSample (0, i) * std::cos (w);
    }
    return 2.0 * std::sqrt (s * s + c * c) / buffer.getNumSamples();
}
} // namespace

TEST (HostedPlugin, ProDistortsASineBoundedAtEveryRateAndFactor)
{
    for (double rate : {44100.0, 48000.0, 96000.0, 192000.0})
    {
        for (int factor = 0; factor < 4; ++factor)
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, factor index " + juce::String (factor));
            auto plugin = VST3TestHost::load (rate, 512);
            ASSERT_NE (plugin, nullptr);
            SineSource source{rate};

            // The factor first, then the type: the model switched in takes the factor at once.
            parameter (*plugin, "oversampling")->setValueNotifyingHost ((float)factor / 3.0f);
            auto buffer = source.next (512);
            // One block is processed at the new factor before the type changes, so the factor is
            // in place before the switch.
            VST3TestHost::process (*plugin, buffer);
            parameter (*plugin, "distortionType")->setValueNotifyingHost (1.0f);

            // Past the model crossfade and the level fade-in.
            const int settle = (int)(rate * 0.6 / 512.0);
            for (int b = 0; b < settle; ++b)
            {
                buffer = source.next (512);
                VST3TestHost::process (*plugin, buffer);
            }

            // A tenth of a second is a whole number of 220 Hz periods: 4410 samples at 44.1 kHz is
            // 22 periods. That is eight full blocks plus a final block of 314, which the min below
            // trims.
            const int n = (int)rate / 10;
            const long long start = source.position;
            juce::AudioBuffer<float> measured (2, n);
            for (int offset = 0; offset < n; offset += 512)
            {
                const int len = std::min (512, n - offset);
                buffer = source.next (len);
                VST3TestHost::process (*plugin, buffer);
                for (int c = 0; c < 2; ++c)
                    measured.copyFrom (c, offset, buffer, c, 0, len);
            }

            float peak = 0.0f;
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < n; ++i)
                {
                    const float v = measured.getSample (c, i);
                    ASSERT_TRUE (std::isfinite (v));
                    peak = std::max (peak, std::abs (v));
                }
            // A clipped sine must stay inside full scale on both channels.
            EXPECT_LT (peak, 1.0f);

            const double fundamental = harmonic (measured, start, rate, 1);
            EXPECT_GT (fundamental, 0.05);
            // The input sine has no harmonics; the clipped output carries strong odd ones.
            EXPECT_GT (harmonic (measured, start, rate, 3), 0.1 * fundamental);
            EXPECT_GT (harmonic (measured, start, rate, 5), 0.02 * fundamental);
        }
    }
}

TEST (HostedPlugin, ProOversamplingSwitchFadesToSilenceAndBackWithoutAClick)
{
    const double rate = 44100.0;
    auto plugin = VST3TestHost::load (rate, 512);
    ASSERT_NE (plugin, nullptr);
    SineSource source{rate};
    parameter (*plugin, "distortionType")->setValueNotifyingHost (1.0f);

    // Kept across calls to play, so the first sample of each call is measured against the last
    // sample of the previous call.
    float last = 0.0f;
    // Accumulates into the caller's variables. Only the left channel is measured, and a block
    // counts as silent only when its peak is exactly zero.
    auto play = [&] (int blocks, float& largestStep, float& peak, int& silentBlocks)
    {
        for (int b = 0; b < blocks; ++b)
        {
            auto buffer = source.next (512);
            VST3TestHost::process (*plugin, buffer);
            float blockPeak = 0.0f;
            for (int i = 0; i < 512; ++i)
            {
                const float v = buffer.getSample (0, i);
                ASSERT_TRUE (std::isfinite (v));
                largestStep = std::max (largestStep, std::abs (v - last));
                blockPeak = std::max (blockPeak, std::abs (v));
                last = v;
            }
            peak = std::max (peak, blockPeak);
            if (blockPeak == 0.0f)
                ++silentBlocks;
            // Service the message loop between blocks, as a host's UI thread would.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
        }
    };

    float steadyStep = 0.0f, steadyPeak = 0.0f;
    int silent = 0;
    play (60, steadyStep, steadyPeak, silent); // crossfade and level fade-in
    // The warm-up figures are discarded, so the steady step and peak come only from the 20 settled
    // blocks.
    steadyStep = 0.0f;
    steadyPeak = 0.0f;
    play (20, steadyStep, steadyPeak, silent);
    ASSERT_GT (steadyPeak, 0.05f);

    // 1.0 is factor index 3, the largest factor, since the index is value × 3.
    parameter (*plugin, "oversampling")->setValueNotifyingHost (1.0f);
    float switchStep = 0.0f, switchPeak = 0.0f;
    int switchSilent = 0;
    // 150 blocks, about 1.74 s at 44.1 kHz, covering the fade out, the silence and the fade back
    // in.
    play (150, switchStep, switchPeak, switchSilent);

    EXPECT_GT (switchSilent, 0) << "no silence between the fades";
    // A step larger than anything the steady sound makes, beyond a 10 % margin, would be heard as
    // a click.
    EXPECT_LE (switchStep, steadyStep * 1.1f);

    float afterStep = 0.0f, afterPeak = 0.0f;
    play (20, afterStep, afterPeak, silent);
    EXPECT_GT (afterPeak, 0.5f * steadyPeak) << "did not fade back in";
    EXPECT_LT (afterPeak, 1.0f);
}

namespace
{
// Indexed by type number, matching the parameter value type / 4.
constexpr const char* typeNames[] = {"Classic", "Heavy", "Lead", "Metal", "Pro"};

void setParameter (juce::AudioPluginInstance& plugin, const char* name, float value)
{
    plugin.getParameters()[VST3TestHost::parameterIndex (plugin, name)]->setValueNotifyingHost (value);
}

// A type and oversampling factor taken over at once, as after the host prepares the plug-in.
std::unique_ptr<juce::AudioPluginInstance> loadType (int type, int factorIndex, double rate,
                                                     int blockSize = 512)
{
    auto plugin = VST3TestHost::load (rate, blockSize);
    if (plugin == nullptr)
        return plugin;
    setParameter (*plugin, "distortionType", (float)type / 4.0f);
    setParameter (*plugin, "oversampling", (float)factorIndex / 3.0f);
    // The values are set before the instance is released and prepared again, so render's first
    // block already plays the chosen type. When load fails, the null pointer is returned unchanged
    // for the caller's ASSERT_NE to catch.
    plugin->releaseResources();
    plugin->prepareToPlay (rate, blockSize);
    return plugin;
}

// Runs a stereo sine through the plug-in block by block and returns the left output.
std::vector<float> render (juce::AudioPluginInstance& plugin, int numSamples, double rate, float frequency,
                           float amplitude = 0.5f, int blockSize = 512, int switchAtBlock = -1,
                           int switchToType = 0)
{
    // Only the left channel is kept.
    std::vector<float> out;
    out.reserve ((size_t)numSamples);
    juce::AudioBuffer<float> buffer (2, blockSize);
    // The sine is computed from the absolute index start + i, so the phase runs on across blocks.
    // With switchAtBlock at -1 no block matches and the type never changes. The last block may run
    // past numSamples and is truncated. For example, 15435 samples take 31 blocks, which is 15872
    // processed.
    for (int start = 0, block = 0; start < numSamples; start += blockSize, ++block)
    {
        if (block == switchAtBlock)
            setParameter (plugin, "distortionType", (float)switchToType / 4.0f);
        for (int i = 0; i < blockSize; ++i)
        {
            const auto x = amplitude * (float)std::sin (2.0 * M_PI * frequency * (double)(start + i) / rate);
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
        }
        VST3TestHost::process (plugin, buffer);
        for (int i = 0; i < blockSize && start + i < numSamples; ++i)
            out.push_back (buffer.getSample (0, i));
    }
    return out;
}

// Magnitude of the component at a frequency over a whole number of its periods.
double magnitudeAt (const std::vector<float>& x, size_t begin, size_t length, double frequency, double rate)
{
    // A single-bin DFT relative to begin, scaled by 2 / length to give an amplitude. With a whole
    // number of periods there is no leakage from other frequencies. For example, 441 Hz at 44.1
    // kHz over 8800 samples is exactly 88 periods.
    std::complex<double> sum = 0.0;
    for (size_t i = 0; i < length; ++i)
        sum += (double)x[begin + i] * std::polar (1.0, -2.0 * M_PI * frequency * (double)i / rate);
    return 2.0 * std::abs (sum) / (double)length;
}

// Harmonics 2 to 10 against the fundamental, as a power ratio.
double harmonicRatio (const std::vector<float>& x, size_t begin, size_t length, double f0, double rate)
{
    // Squared magnitudes of harmonics 2 to 10 over the squared fundamental. A pure sine gives
    // about 0, and 0.01 means the harmonics carry 1 % of the fundamental's power.
    const auto fundamental = magnitudeAt (x, begin, length, f0, rate);
    double harmonics = 0.0;
    for (int h = 2; h <= 10; ++h)
        harmonics += std::pow (magnitudeAt (x, begin, length, f0 * h, rate), 2.0);
    return harmonics / (fundamental * fundamental);
}
} // namespace

// 4 rates × 4 factors × 5 types gives 80 freshly loaded instances.
TEST (HostedPlugin, EveryTypeDistortsBoundedAtEveryFactorAndRate)
{
    for (double rate : {44100.0, 48000.0, 96000.0, 192000.0})
        for (int factor = 0; factor < 4; ++factor)
            for (int type = 0; type < 5; ++type)
            {
                // 1 << factor labels the factor indices 0 to 3 as 1x, 2x, 4x and 8x.
                SCOPED_TRACE (juce::String (typeNames[type]) + " " + juce::String (1 << factor) + "x at " +
                              juce::String (rate));
                auto plugin = loadType (type, factor, rate);
                ASSERT_NE (plugin, nullptr);

                // 0.35 s: the output level ramps in over at most 8192 samples.
                const int n = (int)(rate * 0.35);
                const auto out = render (*plugin, n, rate, 250.0f);
                float peak = 0.0f;
                for (float v : out)
                {
                    ASSERT_TRUE (std::isfinite (v));
                    peak = std::max (peak, std::abs (v));
                }
                // The bound is looser than the 1.0 used for Pro alone, since every type and factor
                // is held to it.
                EXPECT_LT (peak, 2.0f);

                // The last 25 periods of 250 Hz.
                const auto length = (size_t)std::lround (rate * 0.1);
                const auto ratio = harmonicRatio (out, out.size() - length, length, 250.0, rate);
                EXPECT_GT (ratio, 0.01) << "harmonics against fundamental";
            }
}

TEST (HostedPlugin, TypeSwitchCrossfadesWithoutAClick)
{
    const double rate = 44100.0;
    const int rampLength = 1024;
    const int blocks = 40;
    const int switchBlock = 20;
    // Block 20 × 512 puts the switch at sample 10240.
    const size_t switchAt = (size_t)switchBlock * 512;

    for (int from = 0; from < 5; ++from)
    {
        // The modulo wraps the last type, Pro, back to Classic.
        const int to = (from + 1) % 5;
        SCOPED_TRACE (juce::String (typeNames[from]) + " to " + typeNames[to]);

        // All three instances get the same input from render. The switching one changes type at
        // block 20, while the other two play the old and the new type throughout as sample-aligned
        // references.
        auto switching = loadType (from, 0, rate);
        auto staying = loadType (from, 0, rate);
        auto target = loadType (to, 0, rate);
        ASSERT_TRUE (switching != nullptr && staying != nullptr && target != nullptr);

        const auto out = render (*switching, blocks * 512, rate, 110.0f, 0.5f, 512, switchBlock, to);
        const auto before = render (*staying, blocks * 512, rate, 110.0f);
        const auto after = render (*target, blocks * 512, rate, 110.0f);

        // No step beyond the steepest of the two steady sounds.
        float steadyStep = 0.0f;
        // The 4096 samples before the switch, 6144 to 10239, where both reference sounds are
        // settled.
        for (size_t i = switchAt - 4096; i < switchAt; ++i)
            steadyStep = std::max (
                {steadyStep, std::abs (before[i] - before[i - 1]), std::abs (after[i] - after[i - 1])});
        float switchStep = 0.0f;
        // From 16 samples before the switch to 3 × 1024 after it (10224 to 13311), covering the
        // whole ramp and beyond.
        for (size_t i = switchAt - 16; i < switchAt + 3 * rampLength; ++i)
            switchStep = std::max (switchStep, std::abs (out[i] - out[i - 1]));
        EXPECT_LE (switchStep, steadyStep * 1.1f + 1e-4f);

        // The outgoing sound fades out gradually over the ramp, not at once.
        for (size_t i = 0; i < (size_t)rampLength; i += 64)
        {
            // The tolerance widens as the new sound comes in. At i = 0 the output must be within
            // 0.05 of the old sound, and at i = 512 (g = 0.5) the tolerance is 1.05.
            const auto g = (float)i / (float)rampLength;
            EXPECT_NEAR (out[switchAt + i], before[switchAt + i] * (1.0f - g), 0.05f + 2.0f * g) << i;
        }
        // Just after the switch, the output should still follow the old type more closely than it
        // does four ramp lengths later, once the new type has taken over.
        double differenceEarly = 0.0;
        for (size_t i = 0; i < 64; ++i)
            differenceEarly += std::abs (out[switchAt + i] - before[switchAt + i]);
        double differenceLate = 0.0;
        for (size_t i = 4 * rampLength; i < 4 * rampLength + 64; ++i)
            differenceLate += std::abs (out[switchAt + i] - before[switchAt + i]);
        EXPECT_LT (differenceEarly, differenceLate);
    }
}

TEST (HostedPlugin, EachTypeHasItsOwnSpectrumAtDefaultSettings)
{
    const double rate = 44100.0;
    const double f0 = 441.0; // 100 samples a period
    std::vector<std::vector<double>> spectra;
    for (int type = 0; type < 5; ++type)
    {
        auto plugin = loadType (type, 0, rate);
        ASSERT_NE (plugin, nullptr);
        // One second at 44.1 kHz; only its last 8800 samples are measured.
        const auto out = render (*plugin, 44100, rate, (float)f0);
        std::vector<double> levels;
        for (int h = 1; h <= 8; ++h)
            levels.push_back (20.0 *
                              std::log10 (magnitudeAt (out, 44100 - 8800, 8800, f0 * h, rate) + 1e-12));
        spectra.push_back (levels);
    }

    for (int a = 0; a < 5; ++a)
        for (int b = a + 1; b < 5; ++b)
        {
            // Each pair of types must differ by more than 3 dB on at least one of the eight
            // harmonics.
            double largest = 0.0;
            for (size_t h = 0; h < spectra[(size_t)a].size(); ++h)
                largest = std::max (largest, std::abs (spectra[(size_t)a][h] - spectra[(size_t)b][h]));
            EXPECT_GT (largest, 3.0) << typeNames[a] << " and " << typeNames[b] << " sound alike";
        }
}
