// An oversampling change as an offline renderer or a console host makes it: blocks back to back
// and no message loop anywhere. The switch completes in audio time.

#include "VST3TestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{
constexpr const char* types[] = {"Classic", "Heavy", "Lead", "Metal", "Pro"};

juce::AudioProcessorParameter& hostParameter (juce::AudioPluginInstance& plugin, const char* name)
{
    const auto index = VST3TestHost::parameterIndex (plugin, name);
    EXPECT_GE (index, 0) << name;
    return *plugin.getParameters()[juce::jmax (0, index)];
}

// Renders a 220 Hz sine in blocks back to back; the action runs before the block that starts at
// sample actionAt. Returns the left output.
std::vector<float> render (juce::AudioPluginInstance& plugin, double rate, int numSamples, int blockSize,
                           int actionAt = -1, const std::function<void()>& action = {})
{
    std::vector<float> out;
    out.reserve ((size_t)numSamples);
    juce::AudioBuffer<float> buffer (2, blockSize);
    for (int start = 0; start < numSamples; start += blockSize)
    {
        if (start == actionAt && action)
            action();
        for (int i = 0; i < blockSize; ++i)
        {
            const auto x = 0.5f * (float)std::sin (juce::MathConstants<double>::twoPi * 220.0 *
                                                   (double)(start + i) / rate);
            buffer.setSample (0, i, x);
            buffer.setSample (1, i, x);
        }
        VST3TestHost::process (plugin, buffer);
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
    }
    out.resize ((size_t)numSamples);
    return out;
}

float peak (const std::vector<float>& x, size_t from, size_t to)
{
    float p = 0.0f;
    for (auto i = from; i < to; ++i)
        p = juce::jmax (p, std::abs (x[i]));
    return p;
}

// Harmonics 2 to 10 of 220 Hz against the fundamental, as a power ratio.
double harmonicRatio (const std::vector<float>& x, size_t begin, size_t length, double rate)
{
    const auto magnitude = [&] (double f)
    {
        std::complex<double> sum = 0.0;
        for (size_t i = 0; i < length; ++i)
            sum += (double)x[begin + i] *
                   std::polar (1.0, -juce::MathConstants<double>::twoPi * f * (double)i / rate);
        return std::abs (sum);
    };
    const auto fundamental = magnitude (220.0);
    double harmonics = 0.0;
    for (int h = 2; h <= 10; ++h)
        harmonics += std::pow (magnitude (220.0 * h), 2.0);
    return harmonics / (fundamental * fundamental);
}
} // namespace

// Every type at every factor and both common rates: after the change the plug-in plays again
// within 0.5 s of audio, and then distorts.
TEST (HostOversampling, EveryTypePlaysWithinHalfASecondOfAChangeWithoutAMessageLoop)
{
    for (const double rate : {44100.0, 96000.0})
        for (int factor = 0; factor < 4; ++factor)
            for (int type = 0; type < 5; ++type)
            {
                SCOPED_TRACE (juce::String (types[type]) + " to " + juce::String (1 << factor) + "x at " +
                              juce::String (rate));
                auto plugin = VST3TestHost::load (rate, 512);
                ASSERT_NE (plugin, nullptr);

                // Start from another factor, taken over at once by preparing again.
                hostParameter (*plugin, "distortionType").setValueNotifyingHost ((float)type / 4.0f);
                hostParameter (*plugin, "oversampling")
                    .setValueNotifyingHost ((float)((factor + 2) % 4) / 3.0f);
                plugin->releaseResources();
                plugin->prepareToPlay (rate, 512);

                const auto before = (int)(rate * 0.3);
                const auto changeAt = before / 512 * 512;
                const auto out = render (
                    *plugin, rate, changeAt + (int)(rate * 0.9), 512, changeAt,
                    [&] {
                        hostParameter (*plugin, "oversampling").setValueNotifyingHost ((float)factor / 3.0f);
                    });

                const auto steady = peak (out, (size_t)changeAt - (size_t)(rate * 0.05), (size_t)changeAt);
                ASSERT_GT (steady, 0.01f);
                const auto halfSecond = (size_t)changeAt + (size_t)(rate * 0.5);
                EXPECT_GT (peak (out, halfSecond - (size_t)(rate * 0.02), halfSecond), 0.25f * steady)
                    << "not playing 0.5 s after the change";

                const auto length = (size_t)std::lround (rate * 0.1);
                EXPECT_GT (harmonicRatio (out, out.size() - length, length, rate), 0.01)
                    << "no distortion after the change";
            }
}

// An offline render of automated oversampling changes: silent for no longer than the fade-out,
// the 100 ms wait and the fade-in, counted in samples, and the same file every time.
TEST (HostOversampling, OfflineRenderIsSilentOnlyForTheSwitchAndRepeatsExactly)
{
    for (const double rate : {44100.0, 96000.0})
    {
        SCOPED_TRACE (rate);
        std::vector<float> first;
        for (int run = 0; run < 2; ++run)
        {
            auto plugin = VST3TestHost::load (rate, 1024);
            ASSERT_NE (plugin, nullptr);
            plugin->setNonRealtime (true);
            hostParameter (*plugin, "distortion").setValueNotifyingHost (0.7f);

            const int changeAt = 40 * 1024;
            const auto out =
                render (*plugin, rate, changeAt + (int)rate * 2, 1024, changeAt,
                        [&] { hostParameter (*plugin, "oversampling").setValueNotifyingHost (1.0f); });

            const auto fade = (int)(rate * 0.25);
            const auto wait = (int)(rate * 0.1);

            // The longest run of exact silence: the wait, plus what is left of the block in which
            // the fade-out ended and the first samples of the fade-in.
            int longest = 0;
            for (int i = changeAt, run_ = 0; i < (int)out.size(); ++i)
            {
                run_ = out[(size_t)i] == 0.0f ? run_ + 1 : 0;
                longest = juce::jmax (longest, run_);
            }
            EXPECT_GE (longest, wait);
            EXPECT_LE (longest, wait + 1024 + 8);

            // Full sound again within fade-out + wait + fade-in (and a block of rounding).
            const auto steady = peak (out, (size_t)changeAt - 4096, (size_t)changeAt);
            const auto back = (size_t)(changeAt + fade + wait + fade + 1024);
            EXPECT_GT (peak (out, back, back + (size_t)(rate * 0.02)), 0.8f * steady);

            if (run == 0)
                first = out;
            else
                EXPECT_TRUE (out == first) << "two offline renders differ";
        }
    }
}
