/*
 * Measures the per-frame gain of SmoothVolumeFx and the per-model volume stages by processing
 * blocks of ones, so each output sample is the gain applied to that frame. SmoothVolumeFx applies
 * its first target at once and ramps later targets linearly onto them exactly, over a length set
 * by the sample rate. The model stages instead fade in from zero by adding a fixed increment,
 * never snap onto the target, and stay silent until a sample rate is set.
 */
#include "dsp/gain/ModelVolumeStage.h"
#include "dsp/gain/SmoothVolumeFx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// The gain applied to each of n frames, read through a block of ones.
template <typename Block>
std::vector<float> gains (Block& block, int n)
{
    // Ones go in, so the in-place output of processMono is the gain itself.
    std::vector<float> ones ((size_t)n, 1.0f);
    block.processMono (ones.data(), n);
    return ones;
}
} // namespace

TEST (SmoothVolumeFx, FirstTargetAppliesAtOnceAndLaterOnesRampOntoTheTargetExactly)
{
    SmoothVolumeFx volume;
    volume.setGain (1.0f);
    EXPECT_EQ (gains (volume, 16), std::vector<float> (16, 1.0f));

    volume.setGain (0.0f);
    std::vector<float> left (2100, 1.0f), right (2100, -1.0f);
    volume.processStereo (left.data(), right.data(), 2100);
    // From 1 to 0 over 2048 frames, the gain at frame i is 1 - (i + 1) / 2048. Frame 2046 is still
    // 1/2048, frame 2047 lands on exactly 0, and the gain then holds.
    for (int i = 0; i < 2047; ++i)
    {
        ASSERT_NEAR (left[(size_t)i], 1.0 - (i + 1) / 2048.0, 1e-5) << i;
        ASSERT_EQ (right[(size_t)i], -left[(size_t)i]);
    }
    EXPECT_GT (left[2046], 0.0f);
    EXPECT_EQ (left[2047], 0.0f);
    EXPECT_EQ (left[2099], 0.0f);
}

TEST (SmoothVolumeFx, RampLengthFollowsTheSampleRate)
{
    const struct
    {
        float rate;
        int rampLength;
    } cases[] = {{32000.0f, 1024}, {44100.0f, 2048}, {96000.0f, 4096}, {192000.0f, 8192}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        SmoothVolumeFx volume;
        volume.setSampleRate (c.rate);
        volume.setGain (0.5f);
        // One frame takes up the first target, which applies at once, so the next setGain starts a
        // ramp.
        gains (volume, 1);
        volume.setGain (1.0f);
        const auto g = gains (volume, c.rampLength);
        EXPECT_LT (g[(size_t)c.rampLength - 2], 1.0f);
        EXPECT_EQ (g[(size_t)c.rampLength - 1], 1.0f);
    }
}

TEST (SmoothVolumeFx, TargetChangeMidRampRestartsFromTheGainReached)
{
    SmoothVolumeFx volume;
    volume.setGain (1.0f);
    gains (volume, 1);
    volume.setGain (0.0f);
    // Half of the 2048-frame ramp from 1 to 0 leaves the gain near 0.5.
    const float reached = gains (volume, 1024).back();
    EXPECT_NEAR (reached, 0.5f, 1e-4f);

    volume.setGain (1.0f);
    const auto g = gains (volume, 2048);
    // The new ramp starts from the 0.5 reached and covers the remaining 0.5 in 2048 steps.
    EXPECT_FLOAT_EQ (g[0], reached + (1.0f - reached) / 2048.0f);
    EXPECT_LT (g[2046], 1.0f);
    EXPECT_EQ (g[2047], 1.0f);
}

TEST (SmoothVolumeFx, ResetKeepsTheLastTargetSoOnlyUpdateRestoresTheGainAtOnce)
{
    SmoothVolumeFx volume;
    volume.setGain (0.5f);
    gains (volume, 4);

    // Without update the unchanged target starts no ramp: silence, then the idle ramp's snap.
    volume.reset();
    const auto idle = gains (volume, 2048);
    EXPECT_EQ (idle[0], 0.0f);
    EXPECT_EQ (idle[2046], 0.0f);
    EXPECT_EQ (idle[2047], 0.5f);

    volume.reset();
    volume.update();
    EXPECT_EQ (gains (volume, 8), std::vector<float> (8, 0.5f));
}

TEST (ModelVolumeStage, FadesInFromSilenceWithoutSnappingToTheTarget)
{
    RatVolumeStage volume;
    volume.setSampleRate (44100.0f);
    volume.setGain (0.55f);

    const auto g = gains (volume, 4096);
    // 0.55 / 2048 is added each frame from zero. Float accumulation leaves frame 2047 near 0.55
    // but not equal to it.
    const float increment = 0.55f / 2048.0f;
    EXPECT_EQ (g[0], increment);
    EXPECT_EQ (g[1], increment + increment);
    for (size_t i = 1; i < 2048; ++i)
        ASSERT_GT (g[i], g[i - 1]) << i;
    EXPECT_NEAR (g[2047], 0.55f, 1e-5f);
    EXPECT_NE (g[2047], 0.55f); // the accumulated value stays; no snap onto the target
    EXPECT_EQ (g[4095], g[2047]);
}

TEST (ModelVolumeStage, StaysSilentUntilTheFirstSampleRate)
{
    DS1VolumeStage volume;
    volume.setGain (-1.2f);
    // Before any sample rate, even a set gain gives silence. After setSampleRate and initialise,
    // the first frame is one 2048th of -1.2, so negative gains ramp too.
    EXPECT_EQ (gains (volume, 32), std::vector<float> (32, 0.0f));

    volume.setSampleRate (44100.0f);
    volume.initialise();
    EXPECT_EQ (gains (volume, 1)[0], -1.2f / 2048.0f);
}

TEST (ModelVolumeStage, SampleRateChangeStopsARampAndANewTargetRestartsIt)
{
    Distortion3VolumeStage volume;
    volume.setSampleRate (44100.0f);
    volume.setGain (1.6f);
    const float reached = gains (volume, 1000).back();

    // Setting the same rate again halts the ramp at the gain already reached.
    volume.setSampleRate (44100.0f);
    EXPECT_EQ (gains (volume, 100), std::vector<float> (100, reached));

    volume.setGain (0.0f);
    const auto g = gains (volume, 2048);
    EXPECT_EQ (g[0], (0.0f - reached) / 2048.0f + reached);
    EXPECT_NEAR (g[2047], 0.0f, 2e-5f); // float accumulation, no snap

    // initialise drops the gain back to zero, so the next target ramps up from silence.
    volume.initialise();
    volume.setGain (-0.3f);
    EXPECT_EQ (gains (volume, 1)[0], -0.3f / 2048.0f);
}
