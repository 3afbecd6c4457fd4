/*
 * Tests the power-of-two oversampler and its dry-path alignment, where index k means a factor of
 * 2^k. The tests cover how the sample rate caps the index, and whether each coefficient set meets
 * its passband and stopband targets. They check that the filter arithmetic matches a hand-written
 * reference bit for bit and that the dry path equals the wet path's linear part. The remaining
 * tests cover DC and impulse behaviour, exact pass-through at index 0, allocation-free processing,
 * and factor requests made from another thread.
 */
#include "AllocationCounter.h"
#include "dsp/oversampling/OversamplingAlignment.h"
#include "dsp/oversampling/OversamplingBase2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <random>
#include <thread>
#include <vector>

namespace
{
// Uniform noise in [-1, 1) from a fixed seed, so the same seed always yields the same samples; the
// alignment test relies on this to rebuild its right-channel input.
std::vector<float> noise (int n, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> v ((size_t)n);
    for (auto& x : v)
        x = dist (rng);
    return v;
}

// Sets the rate, clears state, then requests and applies the index; the rate cap only takes effect
// in update, as the capped-request test shows.
void prepareAlignment (OversamplingAlignment& alignment, float rate, int index)
{
    alignment.setSampleRate (rate);
    alignment.reset();
    alignment.setFactorIndex (index);
    alignment.update();
}

// The filter step written out term by term in the order the output bits depend on.
struct ReferenceFilter
{
    double b[15], a[15], x[15]{}, y[15]{}; // x[k], y[k] = input and output k steps ago

    // Fifteen feed-forward and fifteen feedback coefficients, so a 14th-order step; the histories
    // start at zero from their brace initialisers.
    explicit ReferenceFilter (int index) { oversampling::loadCoefficients (index, b, a); }

    double step (double in)
    {
        // Folds symmetric taps: b[k] equals b[14 - k], so each pair of inputs is summed before a
        // single multiply, with the current input standing in for x[0].
        double acc = (in + x[14]) * b[0];
        acc = acc + (x[1] + x[13]) * b[1];
        acc = acc + (x[2] + x[12]) * b[2];
        acc = acc + (x[3] + x[11]) * b[3];
        acc = acc + (x[4] + x[10]) * b[4];
        acc = acc + (x[5] + x[9]) * b[5];
        acc = acc + (x[6] + x[8]) * b[6];
        acc = acc + x[7] * b[7];
        // Feedback is subtracted from k = 1 upward in this exact order, because floating-point
        // addition is not associative and any other order changes the bits.
        for (int k = 1; k <= 14; ++k)
            acc = acc - a[k] * y[k];
        // Adding and removing 1e-20 snaps results far below 1e-20 onto a grid of about 1e-36 or to
        // zero, so denormals never enter the histories.
        const double out = (acc + 1e-20) - 1e-20;
        // Shifts each history one step older; slot 0 is never used, since the current sample
        // arrives as an argument.
        for (int k = 14; k > 1; --k)
        {
            x[k] = x[k - 1];
            y[k] = y[k - 1];
        }
        x[1] = in;
        y[1] = out;
        return out;
    }
};

// Extended precision: near the band edge the 8x denominator is a tiny difference of terms in
// the thousands, and double evaluation misreads the gain by hundredths of a dB.
double magnitudeDb (const double* b, const double* a, double omega)
{
    // Evaluates both polynomials in z^-1 at z^-k = e^(-j omega k), where omega is in radians per
    // oversampled sample.
    std::complex<long double> num, den;
    for (int k = 0; k < 15; ++k)
    {
        const auto z = std::polar (1.0L, -(long double)omega * k);
        num += (long double)b[k] * z;
        den += (long double)a[k] * z;
    }
    return (double)(20.0L * std::log10 (std::abs (num / den)));
}
} // namespace

TEST (Oversampling, FactorIsCappedByTheSampleRate)
{
    struct Row
    {
        float rate;
        int highest;
    };
    // The highest allowed index drops by one each time the rate crosses a doubling: 68099 Hz still
    // allows 3 but 68100 Hz allows only 2, with the same step at 136200 and 272400 Hz.
    const Row rows[] = {{44100.0f, 3},  {48000.0f, 3},  {68099.0f, 3},  {68100.0f, 2},
                        {96000.0f, 2},  {136199.0f, 2}, {136200.0f, 1}, {192000.0f, 1},
                        {272399.0f, 1}, {272400.0f, 0}, {384000.0f, 0}};

    for (const auto& row : rows)
        for (int index = 0; index <= 3; ++index)
        {
            SCOPED_TRACE (testing::Message() << row.rate << " Hz, index " << index);
            // A request above the cap is lowered to it; for example, index 3 at 96000 Hz expects
            // 2.
            const int expected = std::min (index, row.highest);

            OversamplingBase2 oversampler;
            oversampler.setBaseRate (row.rate);
            oversampler.setFactorIndex (index);
            oversampler.updateRate();
            // The base oversampler lowers its stored request itself, whereas the alignment keeps
            // the request and lowers only its active index.
            EXPECT_EQ (oversampler.getRequestedIndex(), expected);
            oversampler.updateFilters();
            EXPECT_EQ (oversampler.getActiveIndex(), expected);
            EXPECT_EQ (oversampler.isEnabled(), expected != 0);

            OversamplingAlignment alignment;
            prepareAlignment (alignment, row.rate, index);
            EXPECT_EQ (alignment.getActiveIndex(), expected);
            EXPECT_EQ (alignment.getRequestedIndex(), index);
        }
}

TEST (Oversampling, CappedRequestStaysLoweredButAlignmentRestoresIt)
{
    OversamplingBase2 oversampler;
    oversampler.setBaseRate (96000.0f);
    oversampler.setFactorIndex (3);
    oversampler.updateRate();
    // Lowering the rate does not bring the request back: it was already stored as 2, so 44100 Hz
    // still runs index 2 until index 3 is asked for again.
    oversampler.setBaseRate (44100.0f);
    oversampler.updateRate();
    oversampler.updateFilters();
    EXPECT_EQ (oversampler.getActiveIndex(), 2);

    oversampler.setFactorIndex (3);
    oversampler.updateRate();
    oversampler.updateFilters();
    EXPECT_EQ (oversampler.getActiveIndex(), 3);

    OversamplingAlignment alignment;
    prepareAlignment (alignment, 96000.0f, 3);
    EXPECT_EQ (alignment.getActiveIndex(), 2);
    // The alignment kept the original request of 3, so the lower rate alone is enough to restore
    // it.
    alignment.setSampleRate (44100.0f);
    alignment.update();
    EXPECT_EQ (alignment.getActiveIndex(), 3);
}

TEST (Oversampling, CoefficientSetsMeetTheirResponse)
{
    struct Row
    {
        int index;
        double passbandRippleDb;
        double stopbandStart; // in multiples of the base rate
    };
    for (const Row row : {Row{1, 0.001, 0.481}, Row{2, 0.001, 0.49}, Row{3, 0.05, 0.503}})
    {
        SCOPED_TRACE (row.index);
        double b[15], a[15];
        oversampling::loadCoefficients (row.index, b, a);
        // n is the factor, and omega = 2 pi f / n turns f, given in multiples of the base rate,
        // into radians per oversampled sample; f = n / 2 is therefore the oversampled Nyquist.
        const double n = (double)(1 << row.index);
        const double pi = 3.141592653589793;

        EXPECT_EQ (a[0], 1.0);
        for (int k = 0; k < 15; ++k)
            EXPECT_NEAR (b[k], b[14 - k], 1e-15 * std::abs (b[k])); // the folded step relies on it

        // The passband runs to 0.44 of the base rate, about 19404 Hz at 44100 Hz; from the row's
        // stopband start up to the oversampled Nyquist, the gain must stay below -89.5 dB.
        for (double f = 0.0; f <= 0.44; f += 0.001)
            EXPECT_NEAR (magnitudeDb (b, a, 2.0 * pi * f / n), 0.0, row.passbandRippleDb) << f;
        for (double f = row.stopbandStart; f <= n / 2.0; f += 0.001)
            EXPECT_LT (magnitudeDb (b, a, 2.0 * pi * f / n), -89.5) << f;
    }

    double b[15], a[15];
    // Indices outside 1 to 3 must leave every coefficient at zero.
    for (int index : {0, 4, -1})
    {
        oversampling::loadCoefficients (index, b, a);
        for (int k = 0; k < 15; ++k)
            EXPECT_TRUE (b[k] == 0.0 && a[k] == 0.0);
    }
}

// Guards the exact order of the filter arithmetic, which the output bits depend on.
TEST (Oversampling, FilterStepsMatchTheReferenceOrderBitForBit)
{
    const auto input = noise (3000, 7);
    for (int index = 1; index <= 3; ++index)
    {
        SCOPED_TRACE (index);
        OversamplingBase2 oversampler;
        oversampler.setFactorIndex (index);
        oversampler.updateRate();
        oversampler.updateFilters();
        ReferenceFilter interpolationL (index), interpolationR (index), decimationL (index),
            decimationR (index);

        for (size_t i = 0; i < input.size(); ++i)
        {
            // The right channel is scaled by -0.5 so the two channels carry different data.
            double left = input[i], right = -0.5 * input[i];
            // Each stage runs one filter per channel; the decimator is fed the interpolator's
            // output, which is the reference's latest output y[1].
            oversampler.interpolateStereo (left, right);
            ASSERT_EQ (left, interpolationL.step (input[i]));
            ASSERT_EQ (right, interpolationR.step (-0.5 * input[i]));
            oversampler.decimateStereo (left, right);
            ASSERT_EQ (left, decimationL.step (interpolationL.y[1]));
            ASSERT_EQ (right, decimationR.step (interpolationR.y[1]));
        }
    }
}

// The dry path must be the wet path's linear part exactly: zero-stuffing with gain N, both
// filters over all N sub-samples, sub-sample 0 kept.
TEST (Oversampling, AlignmentRunsTheSameFrameAsTheClippingStage)
{
    const auto input = noise (1000, 3);
    for (int index = 1; index <= 3; ++index)
    {
        SCOPED_TRACE (index);
        const int n = 1 << index;
        OversamplingBase2 oversampler;
        oversampler.setFactorIndex (index);
        oversampler.updateRate();
        oversampler.updateFilters();

        OversamplingAlignment stereo, mono;
        prepareAlignment (stereo, 44100.0f, index);
        prepareAlignment (mono, 44100.0f, index);
        // The right channel uses seed 4 here, and the same seed rebuilds it as rightIn below for
        // the comparison.
        auto left = input, right = noise (1000, 4), single = input;
        stereo.processStereo (left.data(), right.data(), (int)left.size());
        mono.processMono (single.data(), (int)single.size());

        const auto rightIn = noise (1000, 4);
        for (size_t i = 0; i < input.size(); ++i)
        {
            double subL[8]{}, subR[8]{};
            // Zero-stuffing: sub-sample 0 carries the input times n, restoring the gain that the
            // zero sub-samples take away, and the other sub-samples stay zero.
            subL[0] = (double)input[i] * n;
            subR[0] = (double)rightIn[i] * n;
            // All n sub-samples go through the interpolator first, then all n through the
            // decimator, with nothing between the two, which makes this the linear part alone.
            for (int j = 0; j < n; ++j)
                oversampler.interpolateStereo (subL[j], subR[j]);
            for (int j = 0; j < n; ++j)
                oversampler.decimateStereo (subL[j], subR[j]);
            // Only sub-sample 0 is kept, cast to float to match the alignment's buffers; the mono
            // instance must agree with the left channel because it received the same input.
            ASSERT_EQ (left[i], (float)subL[0]);
            ASSERT_EQ (right[i], (float)subR[0]);
            ASSERT_EQ (single[i], (float)subL[0]);
        }
    }
}

// At 8x the direct-form recursion divides by a denominator sum of about 1.6e-8, so rounding in
// the accumulator shows as a slow wander of up to about 1e-3 around the settled value; its
// average is the filters' DC gain.
TEST (Oversampling, DcSettlesAtUnityAtEveryFactor)
{
    for (int index = 1; index <= 3; ++index)
    {
        SCOPED_TRACE (index);
        OversamplingAlignment alignment;
        prepareAlignment (alignment, 44100.0f, index);
        std::vector<float> block (100000, 1.0f);
        alignment.processMono (block.data(), (int)block.size());

        // At 8x the wander described above needs a looser per-sample bound, while its average must
        // still settle within 1e-4 of unity.
        const double tolerance = index == 3 ? 2e-3 : 1e-6;
        double sum = 0.0;
        // The first 2000 samples are skipped as the filters' step response settles.
        for (size_t i = 2000; i < block.size(); ++i)
        {
            ASSERT_NEAR (block[i], 1.0, tolerance) << i;
            sum += block[i];
        }
        EXPECT_NEAR (sum / (double)(block.size() - 2000), 1.0, index == 3 ? 1e-4 : 1e-7);
    }
}

TEST (Oversampling, ImpulseAt2xPeaksAtTheSixthSample)
{
    OversamplingAlignment alignment;
    prepareAlignment (alignment, 44100.0f, 1);
    std::vector<float> block (64, 0.0f);
    block[0] = 1.0f;
    alignment.processMono (block.data(), (int)block.size());

    const auto peak = std::max_element (block.begin(), block.end());
    // At 2x the filter delay puts the peak of the impulse response at sample 5, with a height of
    // about 0.524.
    EXPECT_EQ (peak - block.begin(), 5);
    EXPECT_NEAR (*peak, 0.524, 0.001);
}

TEST (Oversampling, IndexZeroLeavesSamplesBitIdentical)
{
    std::vector<float> left = noise (256, 1), right = noise (256, 2);
    // These special values are compared with memcmp, so a NaN, an infinity, a denormal and a
    // negative zero must each come back with identical bits, which == could not confirm.
    left[0] = std::numeric_limits<float>::quiet_NaN();
    left[1] = std::numeric_limits<float>::infinity();
    left[2] = std::numeric_limits<float>::denorm_min();
    right[0] = -0.0f;
    right[1] = std::numeric_limits<float>::max();
    const auto leftIn = left, rightIn = right;

    // Histories left over from 4x must not leak into 1x either.
    OversamplingAlignment alignment;
    // Runs at 4x first so the filter histories hold data before switching to index 0.
    prepareAlignment (alignment, 44100.0f, 2);
    auto warm = noise (256, 5);
    alignment.processMono (warm.data(), (int)warm.size());
    alignment.setFactorIndex (0);
    alignment.update();

    alignment.processStereo (left.data(), right.data(), (int)left.size());
    // A second mono pass over the already processed right channel must also leave it untouched.
    alignment.processMono (right.data(), (int)right.size());
    EXPECT_EQ (std::memcmp (left.data(), leftIn.data(), left.size() * sizeof (float)), 0);
    EXPECT_EQ (std::memcmp (right.data(), rightIn.data(), right.size() * sizeof (float)), 0);
}

TEST (Oversampling, MonoStepsSkipADisabledBlockWhileStereoStepsFilter)
{
    OversamplingBase2 oversampler;
    // With no factor requested the index stays at 0, so the oversampler is disabled.
    oversampler.updateRate();
    oversampler.updateFilters();
    ASSERT_FALSE (oversampler.isEnabled());

    double mono = 0.7, left = 0.7, right = -0.3;
    // While disabled, the mono steps return the sample unchanged.
    oversampler.interpolateMono (mono);
    oversampler.decimateMono (mono);
    EXPECT_EQ (mono, 0.7);
    oversampler.interpolateStereo (left, right); // zero coefficients: the filter outputs silence
    EXPECT_EQ (left, 0.0);
    EXPECT_EQ (right, 0.0);

    // Enabled, the mono steps run the left channel's filters.
    oversampler.setFactorIndex (1);
    oversampler.updateRate();
    oversampler.updateFilters();
    // A second instance runs the stereo steps with a silent right channel, so its left output is
    // the reference for the mono steps.
    OversamplingBase2 stereo;
    stereo.setFactorIndex (1);
    stereo.updateRate();
    stereo.updateFilters();
    for (float x : noise (100, 9))
    {
        double m = x, l = x, r = 0.0;
        oversampler.interpolateMono (m);
        oversampler.decimateMono (m);
        stereo.interpolateStereo (l, r);
        stereo.decimateStereo (l, r);
        ASSERT_EQ (m, l);
    }
}

TEST (Oversampling, UpdateFiltersStartsFromSilence)
{
    OversamplingBase2 oversampler;
    oversampler.setFactorIndex (2);
    oversampler.updateRate();
    oversampler.updateFilters();
    double left = 0.0, right = 0.0;
    // Fifty steps of a constant 1 fill the histories with non-zero values.
    for (int i = 0; i < 50; ++i)
    {
        left = right = 1.0;
        oversampler.interpolateStereo (left, right);
    }
    // updateFilters clears the histories, so silence in must give exactly 0 out.
    oversampler.updateFilters();
    left = right = 0.0;
    oversampler.interpolateStereo (left, right);
    EXPECT_EQ (left, 0.0);
    EXPECT_EQ (right, 0.0);
}

TEST (Oversampling, FilterStepsAndProcessingDoNotAllocate)
{
    OversamplingBase2 oversampler;
    oversampler.setFactorIndex (3);
    oversampler.updateRate();
    oversampler.updateFilters();
    OversamplingAlignment alignment;
    prepareAlignment (alignment, 44100.0f, 3);
    auto left = noise (512, 1), right = noise (512, 2);

    // No allocation may be counted between the counter's construction and the check, covering one
    // call of each filter step and a full block of each processing path.
    const AllocationCounter counter;
    double l = 0.5, r = -0.5;
    oversampler.interpolateStereo (l, r);
    oversampler.decimateStereo (l, r);
    oversampler.interpolateMono (l);
    oversampler.decimateMono (l);
    alignment.processStereo (left.data(), right.data(), 512);
    alignment.processMono (left.data(), 512);
    EXPECT_EQ (counter.count(), 0);
}

// Factor requests arrive from the parameter thread while the audio thread applies and
// processes; run under ThreadSanitizer this proves the hand-over.
TEST (Oversampling, FactorRequestsFromAnotherThreadAreSafe)
{
    OversamplingBase2 oversampler;
    // At 96000 Hz the cap is index 2, so an index of 3 from the other thread is always lowered.
    oversampler.setBaseRate (96000.0f);
    OversamplingAlignment alignment;
    alignment.setSampleRate (96000.0f);
    std::atomic<bool> done{false};

    std::thread parameterThread (
        [&]
        {
            for (int i = 0; !done.load(); ++i)
            {
                // i & 3 cycles through the indices 0 to 3 as fast as the loop runs.
                oversampler.setFactorIndex (i & 3);
                alignment.setFactorIndex (i & 3);
            }
        });

    std::vector<float> block (64, 0.25f);
    for (int i = 0; i < 2000; ++i)
    {
        oversampler.updateRate();
        oversampler.updateFilters();
        alignment.update();
        double l = 0.1, r = 0.1;
        oversampler.interpolateStereo (l, r);
        oversampler.decimateStereo (l, r);
        // Both channels point at the same buffer, a case the processing has to tolerate.
        alignment.processStereo (block.data(), block.data(), (int)block.size());
        // Whatever request is in flight, the active index never passes the cap of 2 at this rate.
        ASSERT_LE (alignment.getActiveIndex(), 2);
        ASSERT_GE (oversampler.getActiveIndex(), 0);
    }
    done = true;
    parameterThread.join();
}
