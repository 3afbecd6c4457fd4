/*
 * Drives four distortion models through their parameter interface. Level must land as an exact
 * float target on each volume stage, or as the second pot of the Lead tone network. Distortion and
 * Tone must reach the stage pots after reset followed by applyAllParameters. Level 0 must render
 * exact silence while Level 1 sounds. prepare must run before outputPeak on the same instance, so
 * rate, block size and Level are in place before any block is processed.
 */
#include "dsp/crunchbox/CrunchBoxDistortion2.h"
#include "dsp/distortion3/Distortion3Distortion2.h"
#include "dsp/ds1/DS1Distortion2.h"
#include "dsp/superlead/SuperLeadDistortion2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
template <typename Model>
void prepare (Model& model, float level, float rate = 44100.0f)
{
    model.setSampleRate (rate);
    model.setBlockSize (512, true);
    // reset clears the stages first, then applyAllParameters pushes the stored parameters,
    // including the new Level, into the cleared stages.
    model.reset();
    model.setParameter (ModelParameter::Level, level);
    model.applyAllParameters();
}

// Peak of the output over two seconds of a 0.5 sine at 220 Hz, stereo.
template <typename Model>
float outputPeak (Model& model)
{
    std::vector<float> left (512), right (512);
    float peak = 0.0f;
    // 88200 samples is two seconds at 44100 Hz; stepping by 512 gives 173 blocks, so 88576 samples
    // are processed in all.
    for (int start = 0; start < 88200; start += 512)
    {
        // The phase uses the absolute sample index start + i, so the sine runs on between blocks
        // without a jump; the 44100 in it is fixed whatever rate prepare was given.
        for (int i = 0; i < 512; ++i)
            left[(size_t)i] = right[(size_t)i] =
                0.5f * std::sin (2.0f * 3.14159265f * 220.0f * (float)(start + i) / 44100.0f);
        model.processStereo (left.data(), right.data(), 512);
        for (int i = 0; i < 512; ++i)
        {
            // Both channels get the same input, so their outputs must match bit for bit.
            EXPECT_EQ (left[(size_t)i], right[(size_t)i]);
            peak = std::max (peak, std::abs (left[(size_t)i]));
        }
    }
    return peak;
}
} // namespace

TEST (ChainModels, LevelReachesTheOutputAsFloatTargets)
{
    Distortion3Distortion2 classic;
    DS1Distortion2 heavy;
    CrunchBoxDistortion2 metal;

    classic.setParameter (ModelParameter::Level, 1.0f);
    heavy.setParameter (ModelParameter::Level, 1.0f);
    metal.setParameter (ModelParameter::Level, 1.0f);
    // Each double literal is the exact widening of a float, so these checks pin the float targets
    // bit for bit; the Heavy and Metal targets are negative, and the Lead output gain is a static
    // constant rather than a Level target.
    EXPECT_EQ ((double)classic.getVolumeStage().getTargetGain(), 1.600000023841858);
    EXPECT_EQ ((double)heavy.getVolumeStage().getTargetGain(), -1.2000000476837158);
    EXPECT_EQ (metal.getVolumeStage().getTargetGain(), -0.3f);
    EXPECT_EQ ((double)SuperLeadDistortion2::outputGain, -0.6000000238418579);

    classic.setParameter (ModelParameter::Level, 0.0f);
    // Level 0 gives a target of exactly zero, matching the exact-zero peak the silence test
    // expects.
    EXPECT_EQ (classic.getVolumeStage().getTargetGain(), 0.0f);

    // The Lead's Level is the tone network's second pot, not a gain.
    SuperLeadDistortion2 lead;
    lead.setParameter (ModelParameter::Level, 0.3f);
    lead.setParameter (ModelParameter::Tone, 0.7f);
    EXPECT_EQ (lead.getToneStage().getLevelPotPosition(), 0.3f);
    EXPECT_EQ (lead.getToneStage().getTonePotPosition(), 0.7f);
}

TEST (ChainModels, PotsFollowTheParametersThroughReset)
{
    Distortion3Distortion2 classic;
    DS1Distortion2 heavy;
    CrunchBoxDistortion2 metal;
    SuperLeadDistortion2 lead;

    // Parameters are set before reset, so the pot checks below pass only if applyAllParameters
    // restores them from the stored values; several stages zero their pots on reset, as the stage
    // tests show.
    for (FxBase* model : std::initializer_list<FxBase*>{&classic, &heavy, &metal, &lead})
    {
        model->setParameter (ModelParameter::Distortion, 0.8f);
        model->setParameter (ModelParameter::Tone, 0.2f);
        model->reset();
        model->applyAllParameters();
    }
    EXPECT_EQ (classic.getGainStage().getPotPosition(), 0.8f);
    EXPECT_EQ (classic.getFilterStage().getPotPosition(), 0.2f);
    EXPECT_EQ (heavy.getGainStage().getPotPosition(), 0.8f);
    EXPECT_EQ (heavy.getToneStage().getPotPosition(), 0.2f);
    EXPECT_EQ (metal.getGainStage().getPotPosition(), 0.8f);
    EXPECT_EQ (metal.getToneStage().getPotPosition(), 0.2f);
    EXPECT_EQ (lead.getDriveStage().getPotPosition(), 0.8f);
    EXPECT_EQ (lead.getToneStage().getTonePotPosition(), 0.2f);
}

namespace
{
template <typename Model>
void expectLevelZeroSilentAndLevelOneSounding()
{
    Model model;
    // The same instance is prepared twice, going through reset again before the Level 1 run.
    prepare (model, 0.0f);
    // The peak must be exactly zero, not merely small; the model name labels any failure.
    EXPECT_EQ (outputPeak (model), 0.0f) << model.getName();
    prepare (model, 1.0f);
    EXPECT_GT (outputPeak (model), 0.1f) << model.getName();
}
} // namespace

TEST (ChainModels, LevelZeroSilencesTheWetPathAndLevelOneSounds)
{
    expectLevelZeroSilentAndLevelOneSounding<Distortion3Distortion2>();
    // The Heavy input network is loaded by applyAllParameters after the reset, or nothing sounds.
    expectLevelZeroSilentAndLevelOneSounding<DS1Distortion2>();
    expectLevelZeroSilentAndLevelOneSounding<SuperLeadDistortion2>();
    expectLevelZeroSilentAndLevelOneSounding<CrunchBoxDistortion2>();
}
