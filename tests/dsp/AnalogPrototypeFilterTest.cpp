/*
 * Tests for the analog-prototype filters FxSZBase1 to FxSZBase4. Each test hands over s-domain
 * coefficients, drives the filter with process calls, and reads the current z-domain coefficients
 * back. They check exact coefficients for two worked prototypes, and how long a ramp to a new
 * prototype lasts at rates around 34,050, 68,000 and 136,000. They also check that only the last
 * prototype before a process call counts, and that reset drops pending targets. A typed suite runs
 * the same checks on every order: silence before any prototype, unity gain at DC, and mono
 * continuing stereo's left channel.
 */
#include "dsp/filters/FxSZBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// setAnalogCoefficients only stores a target, and the empty process call that follows applies it.
// For the first prototype after construction or reset, that call puts the target in use at once,
// so the filter returns already holding the prototype's coefficients.
template <typename Filter>
void loadAtOnce (Filter& filter, const std::vector<double>& denominator, const std::vector<double>& numerator)
{
    filter.setAnalogCoefficients (denominator.data(), numerator.data());
    filter.processMono (nullptr, 0);
}

// Zero input, because these tests look at how far the coefficient ramp has moved, not at the
// audio.
template <typename Filter>
void processZeros (Filter& filter, int numSamples)
{
    std::vector<float> block ((size_t)numSamples, 0.0f);
    filter.processMono (block.data(), numSamples);
}

// Compares a1 to aN and b0 to bN with exact equality, so a ramp that ends near its target but not
// on it counts as unequal.
template <typename Filter>
bool currentsEqual (const Filter& a, const Filter& b)
{
    for (int k = 1; k <= Filter::order; ++k)
        if (a.getCurrentA (k) != b.getCurrentA (k))
            return false;
    for (int k = 0; k <= Filter::order; ++k)
        if (a.getCurrentB (k) != b.getCurrentB (k))
            return false;
    return true;
}

// Low-pass 1 / (1 + tau s)^N, unity gain at DC.
std::vector<double> lowPassDenominator (int order, double tau)
{
    std::vector<double> d{1.0};
    for (int n = 0; n < order; ++n)
    {
        std::vector<double> next (d.size() + 1, 0.0);
        for (size_t i = 0; i < d.size(); ++i)
        {
            next[i] += d[i];
            next[i + 1] += d[i] * tau;
        }
        d = next;
    }
    return d;
}

// Only the s^0 term is 1, so the gain at DC is 1 / d0 = 1.
std::vector<double> unityNumerator (int order)
{
    std::vector<double> e ((size_t)order + 1, 0.0);
    e[0] = 1.0;
    return e;
}
} // namespace

TEST (AnalogPrototypeFilter, WorkedExamplesTransformExactly)
{
    FxSZBase1 lowPass;
    loadAtOnce (lowPass, {1.0, 0.0001}, {1.0, 0.0});
    // Exact equality: any change to the transform's arithmetic that moves the last bit fails here.
    EXPECT_EQ (lowPass.getRawA0(), 9.82);
    EXPECT_EQ (lowPass.getCurrentA (1), -0.7963340122199593);
    EXPECT_EQ (lowPass.getCurrentB (0), 0.10183299389002036);
    EXPECT_EQ (lowPass.getCurrentB (1), 0.10183299389002036);

    FxSZBase2 highPass;
    loadAtOnce (highPass, {1.0, 0.0002, 1e-8}, {0.0, 0.0, 1e-8});
    EXPECT_EQ (highPass.getRawA0(), 96.4324);
    EXPECT_EQ (highPass.getCurrentA (1), -1.5926680244399185);
    EXPECT_EQ (highPass.getCurrentA (2), 0.6341478590183383);
    EXPECT_EQ (highPass.getCurrentB (0), 0.8067039708645641);
    EXPECT_EQ (highPass.getCurrentB (1), -1.6134079417291283);
    EXPECT_EQ (highPass.getCurrentB (2), 0.8067039708645641);

    EXPECT_EQ (factorial (0), 1.0);
    EXPECT_EQ (factorial (4), 24.0);
}

TEST (AnalogPrototypeFilter, SecondPrototypeRampsOverExactlyTheRampLengthAtEveryRate)
{
    // Each rate is paired with the largest float just below it, to pin the point where the ramp
    // length doubles.
    const struct
    {
        float rate;
        int rampLength;
    } cases[] = {
        {std::nextafter (34050.0f, 0.0f), 1024},  {34050.0f, 2048},
        {std::nextafter (68000.0f, 0.0f), 2048},  {68000.0f, 4096},
        {std::nextafter (136000.0f, 0.0f), 4096}, {136000.0f, 8192},
    };

    const std::vector<double> firstDen{1.0, 0.0001}, secondDen{1.0, 0.00002}, num{1.0, 0.0};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        FxSZBase1 filter, first, second;
        for (auto* f : {&filter, &first, &second})
            f->setSampleRate (c.rate);
        EXPECT_EQ (filter.getRampLength(), c.rampLength);

        loadAtOnce (first, firstDen, num);
        loadAtOnce (second, secondDen, num);

        // The first prototype after initialise is in use from the very next sample.
        loadAtOnce (filter, firstDen, num);
        EXPECT_TRUE (currentsEqual (filter, first));
        processZeros (filter, c.rampLength);
        EXPECT_TRUE (currentsEqual (filter, first)); // its zero-step ramp changes nothing

        filter.setAnalogCoefficients (secondDen.data(), num.data());
        EXPECT_TRUE (currentsEqual (filter, first)); // nothing moves before the next process call

        // After half the ramp each coefficient is the plain average of start and target, so the
        // ramp moves the coefficients linearly.
        processZeros (filter, c.rampLength / 2);
        for (int k = 0; k <= 1; ++k)
        {
            const double halfway = 0.5 * (first.getCurrentB (k) + second.getCurrentB (k));
            EXPECT_NEAR (filter.getCurrentB (k), halfway, 1e-12);
        }
        EXPECT_NEAR (filter.getCurrentA (1), 0.5 * (first.getCurrentA (1) + second.getCurrentA (1)), 1e-12);

        // One sample short of the ramp the target is not yet reached. The final sample lands on it
        // exactly.
        processZeros (filter, c.rampLength / 2 - 1);
        EXPECT_FALSE (currentsEqual (filter, second));
        processZeros (filter, 1);
        EXPECT_TRUE (currentsEqual (filter, second));
    }
}

TEST (AnalogPrototypeFilter, EmptyProcessCallStartsThePendingRamp)
{
    FxSZBase1 filter;
    loadAtOnce (filter, {1.0, 0.0001}, {1.0, 0.0});
    processZeros (filter, 2048);
    EXPECT_EQ (filter.getRampCounter(), 2048);

    const double den[]{1.0, 0.00002}, num[]{1.0, 0.0};
    filter.setAnalogCoefficients (den, num);
    // Handing over a prototype leaves the counter alone. The process call below, even with no
    // samples, starts the ramp and clears the counter to 0.
    EXPECT_EQ (filter.getRampCounter(), 2048);
    filter.processStereo (nullptr, nullptr, 0);
    EXPECT_EQ (filter.getRampCounter(), 0);
}

TEST (AnalogPrototypeFilter, PrototypeDuringARampRestartsItFromTheCoefficientsReached)
{
    FxSZBase1 filter, target;
    loadAtOnce (filter, {1.0, 0.0001}, {1.0, 0.0});
    loadAtOnce (target, {1.0, 0.00005}, {1.0, 0.0});

    const double midDen[]{1.0, 0.00002}, lastDen[]{1.0, 0.00005}, num[]{1.0, 0.0};
    filter.setAnalogCoefficients (midDen, num);
    processZeros (filter, 700);
    const double reached = filter.getCurrentB (0);

    // Several prototypes between two process calls: only the last one counts.
    filter.setAnalogCoefficients (midDen, num);
    filter.setAnalogCoefficients (lastDen, num);
    processZeros (filter, 1);
    // The restarted ramp begins from the value reached after 700 samples and again takes 2048
    // steps. After one step b0 has moved 1/2048 of the way to the target, and the target is hit
    // exactly at step 2048.
    EXPECT_NEAR (filter.getCurrentB (0), reached + (target.getCurrentB (0) - reached) / 2048.0, 1e-15);
    processZeros (filter, 2046);
    EXPECT_FALSE (currentsEqual (filter, target));
    processZeros (filter, 1);
    EXPECT_TRUE (currentsEqual (filter, target));
}

TEST (AnalogPrototypeFilter, ResetDropsPendingTargetsAndRearmsTheJump)
{
    FxSZBase1 filter, expected;
    loadAtOnce (filter, {1.0, 0.0001}, {1.0, 0.0});
    loadAtOnce (expected, {1.0, 0.00005}, {1.0, 0.0});

    const double staleDen[]{1.0, 0.00002}, num[]{1.0, 0.0};
    filter.setAnalogCoefficients (staleDen, num);
    filter.reset();
    // reset sets the raw a0 back to 1.0.
    EXPECT_EQ (filter.getRawA0(), 1.0);

    std::vector<float> block (64, 1.0f);
    filter.processMono (block.data(), 64);
    // An input of all ones gives zeros, the same output as a filter that has never had a
    // prototype.
    EXPECT_EQ (block, std::vector<float> (64, 0.0f)); // the stale targets were dropped

    // After reset, the next prototype takes effect at once again instead of ramping.
    loadAtOnce (filter, {1.0, 0.00005}, {1.0, 0.0});
    EXPECT_TRUE (currentsEqual (filter, expected));
}

template <typename Filter>
class AnalogPrototypeFilterOrders : public ::testing::Test
{
};

using FilterOrders = ::testing::Types<FxSZBase1, FxSZBase2, FxSZBase3, FxSZBase4>;
TYPED_TEST_SUITE (AnalogPrototypeFilterOrders, FilterOrders);

TYPED_TEST (AnalogPrototypeFilterOrders, OutputsZerosUntilTheFirstPrototype)
{
    // Both process forms are checked, and each must write zeros over whatever input it is given.
    TypeParam filter;
    std::vector<float> left (300, 0.75f), right (300, -2.0f);
    filter.processStereo (left.data(), right.data(), 300);
    filter.processMono (left.data(), 300);
    for (size_t i = 0; i < left.size(); ++i)
    {
        ASSERT_EQ (left[i], 0.0f);
        ASSERT_EQ (right[i], 0.0f);
    }
}

TYPED_TEST (AnalogPrototypeFilterOrders, DcThroughUnityPrototypeSettlesAtOne)
{
    TypeParam filter;
    loadAtOnce (filter, lowPassDenominator (TypeParam::order, 1e-4), unityNumerator (TypeParam::order));

    std::vector<float> left (20000, 1.0f), right (20000, 1.0f);
    // 20,000 samples at tau 1e-4 give the step response time to settle within 1e-6. Left must
    // equal right exactly because both channels get the same input.
    filter.processStereo (left.data(), right.data(), 20000);
    EXPECT_NEAR (left.back(), 1.0f, 1e-6f);
    EXPECT_EQ (left, right);
}

TYPED_TEST (AnalogPrototypeFilterOrders, MonoContinuesTheLeftChannelOfStereo)
{
    TypeParam stereoThenMono, monoOnly;
    const auto den = lowPassDenominator (TypeParam::order, 3e-5);
    const auto num = unityNumerator (TypeParam::order);
    loadAtOnce (stereoThenMono, den, num);
    loadAtOnce (monoOnly, den, num);

    std::vector<float> input (512);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = (float)std::sin (0.05 * (double)i) + ((i % 7) == 0 ? 0.5f : 0.0f);

    auto left = input, right = std::vector<float> (512, 0.3f), mono = input;
    // Stereo for 256 samples, then mono for 256 samples, must match 512 mono samples. Mono
    // therefore carries on from the left channel's state, and the right channel's input has no
    // effect on it.
    stereoThenMono.processStereo (left.data(), right.data(), 256);
    stereoThenMono.processMono (left.data() + 256, 256);
    monoOnly.processMono (mono.data(), 512);
    EXPECT_EQ (left, mono);
}
