/*
 * Checks the prototype transfer functions behind each model's gain, tone, drive and input stages,
 * the pot taper functions, and which stages keep their pot positions through reset. Each prototype
 * holds numerator and denominator coefficient vectors with the constant term first, so a zero
 * numerator[0] means no DC passes. Magnitudes are checked at set frequencies to a tenth of a
 * decibel, and chosen coefficients at the pot ends are checked exactly. The helpers set a stage's
 * pots, call update and return the prototype the probe captured.
 */
#include "dsp/crunchbox/CrunchBoxGainStageMK2.h"
#include "dsp/crunchbox/CrunchBoxToneStage.h"
#include "dsp/distortion3/Distortion3FilterStage.h"
#include "dsp/distortion3/Distortion3GainStage.h"
#include "dsp/ds1/DS1GainStage.h"
#include "dsp/ds1/DS1InputStage.h"
#include "dsp/ds1/DS1ToneStage.h"
#include "dsp/gain/PotTaper.h"
#include "dsp/superlead/SuperLeadDriveStage.h"
#include "dsp/superlead/SuperLeadToneStage.h"

#include "PrototypeProbe.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

namespace
{
// The Lead tone stage has two pots, tone and level, so it is built here rather than through the
// single-pot prototypeAt.
Prototype superLeadTone (float tone, float level)
{
    PrototypeProbe<SuperLeadToneStage> stage;
    stage.setTonePotPosition (tone);
    stage.setLevelPotPosition (level);
    stage.update();
    return stage.last;
}

// The Heavy input network has no pot; update alone produces its prototype.
Prototype ds1Input()
{
    PrototypeProbe<DS1InputStage> stage;
    stage.update();
    return stage.last;
}

// One magnitude check: a label for failures, a builder run at check time so each case gets a fresh
// stage, the frequency in hertz and the expected gain in decibels.
struct MagnitudeCase
{
    std::string what;
    std::function<Prototype()> build;
    double frequencyHz;
    double expectedDb;
};
} // namespace

TEST (ChainStages, PrototypeMagnitudes)
{
    // The 1 kHz rows show each stage's gain across the pot range; the other rows fix the shape
    // away from 1 kHz, such as the Classic gain network dropping to -12.4 dB at 20 Hz with
    // Distortion 0.
    const MagnitudeCase cases[] = {
        {"Classic gain, Distortion 0", [] { return prototypeAt<Distortion3GainStage> (0.0f); }, 1000.0, 22.2},
        {"Classic gain, Distortion 0.5", [] { return prototypeAt<Distortion3GainStage> (0.5f); }, 1000.0,
         33.9},
        {"Classic gain, Distortion 1", [] { return prototypeAt<Distortion3GainStage> (1.0f); }, 1000.0, 49.5},
        {"Classic gain, Distortion 0, 20 Hz", [] { return prototypeAt<Distortion3GainStage> (0.0f); }, 20.0,
         -12.4},
        {"Classic tone 0", [] { return prototypeAt<Distortion3FilterStage> (0.0f); }, 1000.0, -9.6},
        {"Classic tone 0.5", [] { return prototypeAt<Distortion3FilterStage> (0.5f); }, 1000.0, -6.0},
        {"Classic tone 1", [] { return prototypeAt<Distortion3FilterStage> (1.0f); }, 1000.0, -2.1},
        {"Classic tone 0, 10 kHz", [] { return prototypeAt<Distortion3FilterStage> (0.0f); }, 10000.0, -25.9},
        {"Classic tone 0.5, 10 kHz", [] { return prototypeAt<Distortion3FilterStage> (0.5f); }, 10000.0,
         -22.9},
        {"Classic tone 1, 10 kHz", [] { return prototypeAt<Distortion3FilterStage> (1.0f); }, 10000.0, -17.5},
        {"Lead drive, Distortion 0", [] { return prototypeAt<SuperLeadDriveStage> (0.0f); }, 1000.0, -5.0},
        {"Lead drive, Distortion 0.5", [] { return prototypeAt<SuperLeadDriveStage> (0.5f); }, 1000.0, 53.2},
        {"Lead drive, Distortion 1", [] { return prototypeAt<SuperLeadDriveStage> (1.0f); }, 1000.0, 92.8},
        {"Lead tone 0 level 1, 100 Hz", [] { return superLeadTone (0.0f, 1.0f); }, 100.0, -1.0},
        {"Lead tone 0 level 1, 1 kHz", [] { return superLeadTone (0.0f, 1.0f); }, 1000.0, -9.8},
        {"Lead tone 0 level 1, 5 kHz", [] { return superLeadTone (0.0f, 1.0f); }, 5000.0, -12.7},
        {"Lead tone 0.5 level 0.5, 100 Hz", [] { return superLeadTone (0.5f, 0.5f); }, 100.0, -6.6},
        {"Lead tone 0.5 level 0.5, 1 kHz", [] { return superLeadTone (0.5f, 0.5f); }, 1000.0, -10.0},
        {"Lead tone 0.5 level 0.5, 5 kHz", [] { return superLeadTone (0.5f, 0.5f); }, 5000.0, -10.4},
        {"Heavy input, 10 Hz", ds1Input, 10.0, -2.3},
        {"Heavy input, 100 Hz", ds1Input, 100.0, 18.0},
        {"Heavy input, 1 kHz", ds1Input, 1000.0, 33.4},
        {"Heavy input, 5 kHz", ds1Input, 5000.0, 35.0},
        {"Heavy gain, Distortion 0.5", [] { return prototypeAt<DS1GainStage> (0.5f); }, 1000.0, 17.0},
        {"Heavy gain, Distortion 1", [] { return prototypeAt<DS1GainStage> (1.0f); }, 1000.0, 26.9},
        {"Heavy gain, Distortion 0, 20 Hz", [] { return prototypeAt<DS1GainStage> (0.0f); }, 20.0, -3.7},
        {"Heavy tone 0, 5 kHz", [] { return prototypeAt<DS1ToneStage> (0.0f); }, 5000.0, -24.8},
        {"Heavy tone 1, 5 kHz", [] { return prototypeAt<DS1ToneStage> (1.0f); }, 5000.0, -3.3},
        {"Metal gain, Distortion 0", [] { return prototypeAt<CrunchBoxGainStageMK2> (0.0f); }, 1000.0, 17.7},
        {"Metal gain, Distortion 0.5", [] { return prototypeAt<CrunchBoxGainStageMK2> (0.5f); }, 1000.0,
         55.3},
        {"Metal gain, Distortion 1", [] { return prototypeAt<CrunchBoxGainStageMK2> (1.0f); }, 1000.0, 76.7},
    };

    // The figures are given to a tenth of a decibel.
    for (const auto& c : cases)
        EXPECT_NEAR (c.build().magnitudeDb (c.frequencyHz), c.expectedDb, 0.1) << c.what;
}

TEST (ChainStages, DcGains)
{
    // 0.55 lies off the quarter points, so the Classic tone DC gain of 0.5 is also checked away
    // from them.
    for (float tone : {0.0f, 0.25f, 0.5f, 0.55f, 1.0f})
        EXPECT_DOUBLE_EQ (prototypeAt<Distortion3FilterStage> (tone).dcGain(), 0.5)
            << "Classic tone " << tone;

    // The Heavy tone DC gain falls from 26800/33600 at tone 0 to 6800/33600 at tone 1; the middle
    // gives exactly 0.5, which is 16800/33600, halfway between the two ends.
    EXPECT_EQ (prototypeAt<DS1ToneStage> (0.5f).dcGain(), 0.5);
    EXPECT_DOUBLE_EQ (prototypeAt<DS1ToneStage> (0.0f).dcGain(), 26800.0 / 33600.0);
    EXPECT_DOUBLE_EQ (prototypeAt<DS1ToneStage> (1.0f).dcGain(), 6800.0 / 33600.0);

    // The Metal tone network passes DC at unity at each pot position checked.
    for (float tone : {0.0f, 0.5f, 1.0f})
        EXPECT_EQ (prototypeAt<CrunchBoxToneStage> (tone).dcGain(), 1.0) << "Metal tone " << tone;

    // The Classic and Heavy gain networks and the Lead drive block DC.
    EXPECT_EQ (prototypeAt<Distortion3GainStage> (0.5f).numerator[0], 0.0);
    EXPECT_EQ (prototypeAt<DS1GainStage> (0.5f).numerator[0], 0.0);
    EXPECT_EQ (prototypeAt<SuperLeadDriveStage> (0.5f).numerator[0], 0.0);
}

TEST (ChainStages, LeadLevelPotEnds)
{
    // At level 0 both numerator coefficients vanish for every tone setting checked, so the network
    // passes nothing.
    for (float tone : {0.0f, 0.5f, 1.0f})
    {
        const auto silent = superLeadTone (tone, 0.0f);
        EXPECT_EQ (silent.numerator[0], 0.0) << tone;
        EXPECT_EQ (silent.numerator[1], 0.0) << tone;
    }

    // With both pots at 1 the numerator equals the denominator, so the gain is exactly 1 at every
    // frequency.
    const auto unity = superLeadTone (1.0f, 1.0f);
    EXPECT_EQ (unity.numerator, (std::vector<double>{100000.0, 65.0}));
    EXPECT_EQ (unity.denominator, (std::vector<double>{100000.0, 65.0}));

    // At tone 0 the DC gain is 100000/105000, about 0.952 or -0.42 dB.
    EXPECT_DOUBLE_EQ (superLeadTone (0.0f, 1.0f).dcGain(), 100000.0 / 105000.0);
}

TEST (ChainStages, PotSidesAtTheEnds)
{
    // Heavy gain pot side R: 0, 90000 and 100000 ohm exactly; num3 = den3 = (104700 - R) 3.196e-19 R.
    EXPECT_EQ (prototypeAt<DS1GainStage> (0.0f).numerator[3], 0.0);
    EXPECT_EQ (prototypeAt<DS1GainStage> (0.0f).denominator[1], 0.0068 + 104700.0 * 4.7e-07);
    // Distortion 0.5 puts R at 90000 ohm, so the factor (104700 - R) is 14700; Distortion 1 gives
    // R = 100000 and a factor of 4700.
    EXPECT_EQ (prototypeAt<DS1GainStage> (0.5f).numerator[3], 14700.0 * 3.196e-19 * 90000.0);
    EXPECT_EQ (prototypeAt<DS1GainStage> (1.0f).numerator[3], 4700.0 * 3.196e-19 * 100000.0);
    // At both ends and the middle, the cubic terms of numerator and denominator are equal.
    for (float p : {0.0f, 0.5f, 1.0f})
        EXPECT_EQ (prototypeAt<DS1GainStage> (p).numerator[3], prototypeAt<DS1GainStage> (p).denominator[3]);

    // Metal gain: Distortion 0 drops the top terms, Distortion 1 every term of the other pot side.
    const auto metal0 = prototypeAt<CrunchBoxGainStageMK2> (0.0f);
    EXPECT_EQ (metal0.numerator[3], 0.0);
    EXPECT_EQ (metal0.denominator[4], 0.0);
    EXPECT_EQ (metal0.denominator[1], -((100000.0 * 1e-07 + 0.00032) + 0.001));
    const auto metal1 = prototypeAt<CrunchBoxGainStageMK2> (1.0f);
    EXPECT_EQ (metal1.denominator[1], 100000.0 * -1e-10 - (0.00032 + 0.001));
    EXPECT_EQ (metal1.denominator[4], 100000.0 * 2.2e-34 * -1000.0 * 10000.0 * 1000000.0);
    // The constant denominator term is -1.
    EXPECT_EQ (metal1.denominator[0], -1.0);

    // Metal tone series resistance, recovered from d1 = R (3.9e-8 + 2.2e-8) + 0.0003234.
    const auto toneResistance = [] (float p)
    { return (prototypeAt<CrunchBoxToneStage> (p).denominator[1] - 0.0003234) / 6.1e-08; };
    // 3.9e-8 + 2.2e-8 = 6.1e-8, so subtracting 0.0003234 and dividing by 6.1e-08 recovers R. The
    // pot spans 10000 ohm above a 100 ohm floor and is highest at position 0. The middle gives
    // 1100, a tenth of the span, and is checked to 0.01 ohm rather than 1e-6.
    EXPECT_NEAR (toneResistance (0.0f), 10100.0, 1e-6);
    EXPECT_NEAR (toneResistance (0.5f), 1100.0, 0.01);
    EXPECT_NEAR (toneResistance (1.0f), 100.0, 1e-6);

    // Lead drive: the numerator follows one pot side, the denominator the other.
    EXPECT_EQ (prototypeAt<SuperLeadDriveStage> (0.0f).numerator[2], 8.4788e-06);
    EXPECT_EQ (prototypeAt<SuperLeadDriveStage> (1.0f).denominator[1], -0.0008539999999999999);
}

TEST (ChainStages, Tapers)
{
    struct TaperCase
    {
        float x;
        float expected;
    };
    // The table taper is symmetric about the middle, f(1 - x) = 1 - f(x): 0.25 gives 1/12 and 0.75
    // gives 11/12. 0.45 and 0.55 sit 0.15 either side of 0.5, a slope of 3 near the centre.
    for (const auto& c : {TaperCase{0.0f, 0.0f}, TaperCase{0.25f, 0.0833333358f}, TaperCase{0.5f, 0.5f},
                          TaperCase{0.75f, 0.9166666f}, TaperCase{1.0f, 1.0f}, TaperCase{0.55f, 0.65f},
                          TaperCase{0.45f, 0.35f}})
        EXPECT_FLOAT_EQ (tableTaper (c.x), c.expected) << c.x;
    // Exact equality pins the float value at two points where EXPECT_FLOAT_EQ would allow a few
    // ulps.
    EXPECT_EQ (tableTaper (0.25f), 0.0833333358f);
    EXPECT_EQ (tableTaper (1.0f), 1.0f);

    // Whatever arrives, the table is read at the end stops, never beside it.
    EXPECT_EQ (tableTaper (1.5f), 1.0f);
    EXPECT_EQ (tableTaper (-0.5f), 0.0f);
    // NaN reads the bottom stop and infinity the top.
    EXPECT_EQ (tableTaper (std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ (tableTaper (std::numeric_limits<float>::infinity()), 1.0f);

    // Both audio tapers fix their ends at 0 and 1; at the middle audioTaper gives 0.1 and
    // reverseAudioTaper 0.9, which sum to 1.
    EXPECT_EQ (audioTaper (0.0f), 0.0f);
    EXPECT_FLOAT_EQ (audioTaper (0.5f), 0.1f);
    EXPECT_EQ (audioTaper (1.0f), 1.0f);
    EXPECT_EQ (reverseAudioTaper (0.0f), 0.0f);
    EXPECT_FLOAT_EQ (reverseAudioTaper (0.5f), 0.9f);
    EXPECT_EQ (reverseAudioTaper (1.0f), 1.0f);
}

TEST (ChainStages, InitialiseKeepsOrClearsThePots)
{
    // keeps reports whether a pot position of 0.7 survives reset.
    const auto keeps = [] (auto& stage)
    {
        stage.setPotPosition (0.7f);
        stage.reset();
        return stage.getPotPosition() == 0.7f;
    };
    Distortion3GainStage classicGain;
    Distortion3FilterStage classicTone;
    SuperLeadDriveStage leadDrive;
    DS1GainStage heavyGain;
    DS1ToneStage heavyTone;
    CrunchBoxGainStageMK2 metalGain;
    CrunchBoxToneStage metalTone;
    // Classic gain and tone and Lead drive keep their pots through reset; the Heavy and Metal
    // stages return them elsewhere, so those stages need their parameters applied again after a
    // reset.
    EXPECT_TRUE (keeps (classicGain));
    EXPECT_TRUE (keeps (classicTone));
    EXPECT_TRUE (keeps (leadDrive));
    EXPECT_FALSE (keeps (heavyGain));
    EXPECT_FALSE (keeps (heavyTone));
    EXPECT_FALSE (keeps (metalGain));
    EXPECT_FALSE (keeps (metalTone));

    SuperLeadToneStage leadTone;
    leadTone.setTonePotPosition (0.3f);
    leadTone.setLevelPotPosition (0.8f);
    // The Lead tone stage returns both of its pots to 0.
    leadTone.reset();
    EXPECT_EQ (leadTone.getTonePotPosition(), 0.0f);
    EXPECT_EQ (leadTone.getLevelPotPosition(), 0.0f);
}

TEST (ChainStages, DigitalFiltersStayFiniteAtThePotEnds)
{
    // The top-order terms vanish at some pot ends; the transform takes them as they are.
    std::vector<float> block (4096);
    // A fresh stage for each pot end, so no filter state carries over; position 0 is where the
    // Metal gain's top coefficients are zero, as checked above.
    for (float p : {0.0f, 1.0f})
    {
        CrunchBoxGainStageMK2 metalGain;
        metalGain.setSampleRate (44100.0f);
        metalGain.setPotPosition (p);
        metalGain.update();
        // A 1 kHz sine at 0.01 over 4096 samples, about 93 ms at 44100 Hz.
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = 0.01f * (float)std::sin (2.0 * M_PI * 1000.0 * (double)i / 44100.0);
        metalGain.processMono (block.data(), (int)block.size());
        // ASSERT stops at the first non-finite sample.
        for (float v : block)
            ASSERT_TRUE (std::isfinite (v)) << p;
    }
}
