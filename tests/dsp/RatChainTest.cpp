/*
 * Checks the Rat model's parts. The tests cover the audio taper law, the gain stage's analog
 * prototype against known decibel readings, and exact transparency at zero distortion. They also
 * check the tone control's corner frequencies, the level factor and the diode stage's ceiling.
 * Finally, the whole model must distort a sine the same way in stereo and in mono at every
 * oversampling index.
 */
#include "dsp/gain/AudioTaper.h"
#include "dsp/rat/RatDistortion2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{
// Evaluates the numerator e and denominator d, both in ascending powers of s, at s = j 2 pi f by
// accumulating powers of s, and returns the gain in dB.
double prototypeGainDb (const double* d, const double* e, int order, double frequency)
{
    const std::complex<double> s (0.0, 2.0 * juce::MathConstants<double>::pi * frequency);
    std::complex<double> num = 0.0, den = 0.0, power = 1.0;
    for (int k = 0; k <= order; ++k)
    {
        num += e[k] * power;
        den += d[k] * power;
        power *= s;
    }
    return 20.0 * std::log10 (std::abs (num / den));
}
} // namespace

TEST (RatChain, AudioTaperIsTheAudioPotLaw)
{
    EXPECT_EQ (audioTaper (0.0f), 0.0f);
    // Half travel gives 0.1, a tenth of full scale, rather than a half.
    EXPECT_NEAR (audioTaper (0.5f), 0.1f, 1e-7f);
    EXPECT_NEAR (audioTaper (1.0f), 1.0f, 1e-6f);
}

TEST (RatChain, GainStagePrototypeMatchesTheNetwork)
{
    const struct
    {
        float distortion;
        double frequency;
        double gainDb;
    } cases[] = {{0.25f, 1000.0, 30.2},
                 {0.5f, 1000.0, 42.1},
                 {1.0f, 1000.0, 62.1},
                 {1.0f, 5000.0, 66.5},
                 {1.0f, 20000.0, 63.1}};

    for (const auto& c : cases)
    {
        // The prototype is third order, so each polynomial has four coefficients.
        double d[4], e[4];
        RatGainStage::prototype (c.distortion, d, e);
        EXPECT_NEAR (prototypeGainDb (d, e, 3, c.frequency), c.gainDb, 0.1)
            << c.distortion << " " << c.frequency;
    }
}

TEST (RatChain, DistortionZeroIsTransparent)
{
    double d[4], e[4];
    RatGainStage::prototype (0.0f, d, e);
    // At zero distortion the numerator equals the denominator term by term, so the prototype is
    // exactly 1 at every frequency and the cubic term vanishes.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ (d[k], e[k]) << k;
    EXPECT_NEAR (d[1], 0.0027354, 1e-15);
    EXPECT_NEAR (d[2], 2.721488e-07, 1e-20);
    EXPECT_EQ (d[3], 0.0);

    RatGainStage stage;
    stage.setSampleRate (44100.0f);
    stage.setPotPosition (0.0f);
    stage.update();
    std::vector<float> left (512), right (512);
    for (int i = 0; i < 512; ++i)
        left[(size_t)i] = right[(size_t)i] = 0.5f * std::sin (0.07f * (float)i);
    const auto input = left;
    stage.processStereo (left.data(), right.data(), 512);
    // The discretised stage must also pass a sine within 1e-6.
    for (size_t i = 0; i < 512; ++i)
        ASSERT_NEAR (left[i], input[i], 1e-6f) << i;
}

TEST (RatChain, ToneCornersSpanTheControl)
{
    const struct
    {
        float tone;
        double corner;
    } cases[] = {{0.0f, 475.0}, {0.25f, 1419.0}, {0.5f, 4194.0}, {0.75f, 12057.0}, {1.0f, 32153.0}};

    for (const auto& c : cases)
    {
        // Corner of an RC low-pass built from the tone resistance and 3.3 nF; for example, 475 Hz
        // at tone 0 implies a resistance of about 101.5 kOhm.
        const double corner =
            1.0 / (2.0 * juce::MathConstants<double>::pi * RatFilterStage::resistance (c.tone) * 3.3e-9);
        EXPECT_NEAR (corner, c.corner, c.corner * 0.002) << c.tone;
    }
}

TEST (RatChain, LevelFactorAndClippingCeiling)
{
    // The level factor is 0.55 stored as a float, so full level gives its float value exactly and
    // zero level gives exactly 0.
    EXPECT_EQ ((double)(1.0f * RatDistortion2::levelFactor), 0.550000011920929);
    EXPECT_EQ (0.0f * RatDistortion2::levelFactor, 0.0f);

    RatDiodeStageOS stage;
    stage.setSampleRate (44100.0f);
    stage.prepareOversampling();
    // A constant 5.0 drives the diode stage into its ceiling, and the last sample, by then
    // settled, must be about 0.552.
    std::vector<float> block (64, 5.0f);
    stage.processMono (block.data(), 64);
    EXPECT_NEAR (block.back(), 0.5517719f, 1e-7f);
}

TEST (RatChain, ModelDistortsASineAtEveryFactorAndMonoMatchesStereo)
{
    for (int k = 0; k <= 3; ++k)
    {
        RatDistortion2 model;
        model.setSampleRate (44100.0f);
        model.setBlockSize (512, true);
        model.reset();
        for (int i = 0; i < 7; ++i)
            model.setParameter (i, model.getDefaultValue (i));
        // Parameter 6 takes k / 3 for each k from 0 to 3.
        model.setParameter (6, (float)k / 3.0f);
        model.applyAllParameters();

        RatDistortion2 mono;
        mono.setSampleRate (44100.0f);
        mono.setBlockSize (512, true);
        mono.reset();
        // Only parameter 6 is set on the mono instance, so the equality checks below also require
        // its state after reset to produce the same output as the defaults.
        mono.setParameter (6, (float)k / 3.0f);
        mono.applyAllParameters();

        double fundamental = 0.0, third = 0.0;
        float peak = 0.0f;
        for (int b = 0; b < 40; ++b)
        {
            std::vector<float> left (512), right (512);
            for (int i = 0; i < 512; ++i)
            {
                const int n = b * 512 + i;
                left[(size_t)i] = right[(size_t)i] =
                    0.5f * (float)std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * n / 44100.0);
            }
            auto monoBlock = left;
            model.processStereo (left.data(), right.data(), 512);
            mono.processMono (monoBlock.data(), 512);
            // Identical left and right inputs must give identical channels, and the mono path must
            // match them exactly.
            ASSERT_EQ (left, right);
            ASSERT_EQ (left, monoBlock);

            if (b < 20)
                continue; // past the level fade-in
            for (int i = 0; i < 512; ++i)
            {
                const int n = b * 512 + i;
                const double w = 2.0 * juce::MathConstants<double>::pi * 220.0 * n / 44100.0;
                // Correlating the output with sin(w) and sin(3w) measures the fundamental and the
                // third harmonic; a third above a tenth of the fundamental shows the sine was
                // really clipped.
                fundamental += left[(size_t)i] * std::sin (w);
                third += left[(size_t)i] * std::sin (3.0 * w);
                peak = std::max (peak, std::abs (left[(size_t)i]));
                ASSERT_TRUE (std::isfinite (left[(size_t)i]));
            }
        }
        // The peak must stay below 1 yet stay audible above 0.05.
        EXPECT_LT (peak, 1.0f) << k;
        EXPECT_GT (peak, 0.05f) << k;
        EXPECT_GT (std::abs (third), 0.1 * std::abs (fundamental)) << k;
    }
}
