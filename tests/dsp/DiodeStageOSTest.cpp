/*
 * Tests the oversampled diode clipper stages: Diode1StageOS fed a computed soft-clip curve through
 * StandInStage, and RatDiodeStageOS and DS1DiodeStageOS with their own tables. A stage is set up
 * by setSampleRate, setFactorIndex and prepareOversampling, in that order. A requested factor
 * takes effect only at prepareOversampling and is lowered when the rate is high. At factor index
 * 0, processing is OpampLimiter::limit followed by the table reader and nothing more. Higher
 * factors are checked for DC settling and for updateFilters clearing the two-dimensional stage's
 * state.
 */
#include "dsp/diode/DiodeStageOS.h"
#include "dsp/ds1/DS1DiodeStageOS.h"
#include "dsp/rat/RatDiodeStageOS.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// A stand-in odd curve over the stage's input range, so the stage's own arithmetic is tested
// apart from any product table.
std::vector<float> standInCurve()
{
    std::vector<float> curve ((size_t)DiodeTables::curveEntries);
    for (int i = 0; i < DiodeTables::curveEntries; ++i)
    {
        // Entries are 9/8192 apart, starting at -4.5.
        const double x = -4.5 + 9.0 * i / 8192.0;
        // x / (1 + |x|) is odd and stays inside (-1, 1); x = 1 gives 0.5 and x = -3 gives -0.75.
        curve[(size_t)i] = (float)(x / (1.0 + std::abs (x)));
    }
    return curve;
}

class StandInStage : public Diode1StageOS
{
public:
    explicit StandInStage (const std::vector<float>& curve)
        : Diode1StageOS (DiodeTables::Curve{curve.data(), curve.size()})
    {
    }
};

void prepareAt (DiodeStageOSBase& stage, float sampleRate, int factorIndex)
{
    stage.setSampleRate (sampleRate);
    // The factor is only requested here; prepareOversampling is what makes it active.
    stage.setFactorIndex (factorIndex);
    stage.prepareOversampling();
}
} // namespace

TEST (DiodeStageOS, FactorOneIsLimiterAndReaderOnly)
{
    const auto curve = standInCurve();
    StandInStage stage (curve);
    ASSERT_TRUE (stage.isTableReady());
    prepareAt (stage, 44100.0f, 0);
    // Index 0 leaves oversampling disabled.
    EXPECT_FALSE (stage.isEnabled());

    // 6 and -100 lie beyond the curve's -4.5 start and its matching top, so the limiter's part is
    // exercised; right holds the same values reversed, so the channels differ.
    std::vector<float> left{0.0f, 0.1f, -0.37f, 2.0f, 4.2f, -4.5f, 6.0f, -100.0f};
    std::vector<float> right (left.rbegin(), left.rend());
    const auto inLeft = left;
    const auto inRight = right;
    stage.processStereo (left.data(), right.data(), (int)left.size());

    std::vector<float> mono = inLeft;
    stage.processMono (mono.data(), (int)mono.size());

    for (size_t i = 0; i < left.size(); ++i)
    {
        // The expected value is limit then lookup in double, rounded to float. Exact equality
        // shows nothing else sits in the path at this factor, and mono matches left sample for
        // sample.
        double l = OpampLimiter::limit ((double)inLeft[i]);
        double r = OpampLimiter::limit ((double)inRight[i]);
        stage.getReader().lookup (l);
        stage.getReader().lookup (r);
        EXPECT_EQ (left[i], (float)l) << inLeft[i];
        EXPECT_EQ (right[i], (float)r) << inRight[i];
        EXPECT_EQ (mono[i], (float)l) << inLeft[i];
    }
}

TEST (DiodeStageOS, FactorTakesEffectOnlyWhenPreparedAndIsCappedByTheRate)
{
    const auto curve = standInCurve();
    StandInStage stage (curve);
    stage.setSampleRate (44100.0f);
    stage.prepareOversampling();

    // Requesting index 3 without preparing changes nothing: the next sample still comes out as a
    // plain lookup, and the active index stays 0.
    stage.setFactorIndex (3);
    float a = 0.3f, b = -0.3f;
    stage.processStereo (&a, &b, 1);
    double expected = 0.3;
    stage.getReader().lookup (expected);
    EXPECT_EQ (a, (float)expected);
    EXPECT_EQ (stage.getActiveIndex(), 0);

    stage.prepareOversampling();
    EXPECT_EQ (stage.getActiveIndex(), 3);
    EXPECT_EQ (stage.getReader().getFactorIndex(), 3);

    // At 96000 Hz index 3 is capped to 2, giving 96000 × 4 = 384000 Hz, and the requested index
    // itself is rewritten to 2.
    prepareAt (stage, 96000.0f, 3);
    EXPECT_EQ (stage.getActiveIndex(), 2);
    EXPECT_EQ (stage.getReader().getFactorIndex(), 2);
    EXPECT_EQ (stage.getRequestedIndex(), 2);

    // updateFilters keeps the active factor.
    stage.updateFilters();
    EXPECT_EQ (stage.getActiveIndex(), 2);
}

TEST (DiodeStageOS, DcSettlesAtTheCurveValueAtEveryFactor)
{
    const auto curve = standInCurve();
    StandInStage standIn (curve);
    RatDiodeStageOS rat;
    ASSERT_TRUE (rat.isTableReady());

    // The same stage is prepared again for each factor, so every pass starts from
    // prepareOversampling.
    for (DiodeStageOSBase* stage : {(DiodeStageOSBase*)&standIn, (DiodeStageOSBase*)&rat})
    {
        for (int k = 0; k <= 3; ++k)
        {
            prepareAt (*stage, 44100.0f, k);
            // One second of constant 0.1 and -0.1 lets the filters settle. The last sample must
            // equal the curve value at 0.1, and its negative on the right, within the tolerance.
            std::vector<float> left (44100, 0.1f), right (44100, -0.1f);
            stage->processStereo (left.data(), right.data(), 44100);

            double expected = 0.1;
            if (stage == &rat)
                rat.getReader().lookup (expected);
            else
                standIn.getReader().lookup (expected);
            // The 8x filter set holds DC only to about 1e-4 (its direct form wanders slightly).
            const double tolerance = k == 3 ? 1e-4 : 2e-6;
            EXPECT_NEAR (left.back(), expected, tolerance) << k;
            EXPECT_NEAR (right.back(), -expected, tolerance) << k;
        }
    }
}

TEST (DiodeStageOS, AStageWithoutItsDataIsNotReady)
{
    // A curve of 100 zero entries leaves the stage not ready.
    const std::vector<float> shortCurve (100, 0.0f);
    StandInStage stage (shortCurve);
    EXPECT_FALSE (stage.isTableReady());
}

TEST (DiodeStageOS, TwoDimensionalStageStartsFromClearedStateAfterAReload)
{
    DS1DiodeStageOS stage;
    ASSERT_TRUE (stage.isTableReady());

    for (int k = 0; k <= 3; ++k)
    {
        prepareAt (stage, 48000.0f, k);
        std::vector<float> first (256), second (256);
        for (int i = 0; i < 256; ++i)
            first[(size_t)i] = 0.8f * std::sin (0.05f * (float)i);
        // Both blocks hold the same 0.8 sine, so equal outputs show that updateFilters returns the
        // stage to the state it started the first block from.
        second = first;

        stage.processMono (first.data(), 256);
        stage.updateFilters(); // same factor, cleared histories and previous output
        stage.processMono (second.data(), 256);

        EXPECT_EQ (first, second) << k;
        // Outputs must stay finite and below 1.5 in magnitude.
        for (float y : first)
            ASSERT_TRUE (std::isfinite (y) && std::abs (y) < 1.5f);
    }
}
