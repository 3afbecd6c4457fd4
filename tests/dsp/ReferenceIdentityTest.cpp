/*
 * Checks that the optimised chain matches the reference path to the bit. The first test runs whole
 * models with and without AVX, moving pots, ragged blocks and switches between mono and stereo.
 * The others run the oversampling kernels from histories that are not zero-stuffed, and compare
 * the two-lane table reads and limiter against their single-lane forms, including infinities and
 * NaN. A ScopedReferencePath held alive around a call selects the reference path, and memcmp
 * compares bits, so signed zeros and NaN payloads must match too.
 */
#include "reference/ReferencePath.h"

#include "dsp/crunchbox/CrunchBoxDistortion2.h"
#include "dsp/distortion3/Distortion3Distortion2.h"
#include "dsp/ds1/DS1DiodeStageOS.h"
#include "dsp/ds1/DS1Distortion2.h"
#include "dsp/oversampling/OversamplingAvx.h"
#include "dsp/rat/RatDiodeStageOS.h"
#include "dsp/rat/RatDistortion2.h"
#include "dsp/superlead/SuperLeadDistortion2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace
{
// A few seconds of material that visits every region of the chain: quiet and loud sweeps,
// noise bursts into the limiter's knee and ceiling, exact silence and negative zeros.
std::vector<float> testSignal (int length, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    std::vector<float> x ((size_t)length);
    double phase = 0.0;
    for (int i = 0; i < length; ++i)
    {
        // Five sections of 9000 samples, about 0.2 s each at 44100 Hz, repeat in turn.
        const int section = (i / 9000) % 5;
        // The phase step rises from 0.0005 to just under 0.2005 radians over each section, so
        // every sine part is a rising sweep.
        phase += 0.0005 + 0.2 * (double)(i % 9000) / 9000.0;
        float v = 0.0f;
        switch (section)
        {
            case 0:
                v = 0.05f * (float)std::sin (phase);
                break;
            case 1:
                v = 0.9f * (float)std::sin (phase) + 0.1f * noise (rng);
                break;
            case 2:
                v = 3.0f * noise (rng);
                break;
            case 3:
                // Exact silence, with every seventh sample a negative zero.
                v = (i % 7 == 0) ? -0.0f : 0.0f;
                break;
            default:
                // Noise under a slow sine envelope, reaching up to 1.5 in magnitude.
                v = 1.5f * (float)std::sin (phase * 0.1) * noise (rng);
                break;
        }
        x[(size_t)i] = v;
    }
    return x;
}

bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    // The size check comes first, so memcmp never reads past the shorter buffer.
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}

// Both models see the same calls; only the first runs the reference path.
struct ModelPair
{
    std::unique_ptr<ModelFrame> reference, optimised;

    template <class Fn>
    void both (Fn&& fn)
    {
        // The reference always receives each call first, then the optimised model receives the
        // same call.
        fn (*reference);
        fn (*optimised);
    }
};

using ModelFactory = std::function<std::unique_ptr<ModelFrame>()>;

struct ModelCase
{
    const char* name;
    ModelFactory make;
};

const ModelCase modelCases[] = {
    {"Distortion3", [] { return std::unique_ptr<ModelFrame> (new Distortion3Distortion2()); }},
    {"DS1", [] { return std::unique_ptr<ModelFrame> (new DS1Distortion2()); }},
    {"SuperLead", [] { return std::unique_ptr<ModelFrame> (new SuperLeadDistortion2()); }},
    {"CrunchBox", [] { return std::unique_ptr<ModelFrame> (new CrunchBoxDistortion2()); }},
    {"Rat", [] { return std::unique_ptr<ModelFrame> (new RatDistortion2()); }},
};
} // namespace

// Every model at every factor, stereo, mono and stereo again on the same instance, with the
// pots moving and ragged block sizes: the optimised chain must match the reference to the bit.
TEST (ReferenceIdentity, EveryModelAtEveryFactorMatchesTheReferenceToTheBit)
{
    constexpr float rate = 44100.0f;
    constexpr int length = 3 * 44100;
    const auto inputL = testSignal (length, 1);
    const auto inputR = testSignal (length, 2);
    // Used in turn, so the blocks include single samples and sizes that are neither multiples of
    // two nor of four.
    const int blockSizes[] = {512, 1, 37, 256, 511, 64};

    // Both pipelines: AVX where this processor has it, and the baseline every processor runs.
    struct AllowAvxAgain
    {
        // The destructor runs at the end of the test, even when an assertion returns early, so
        // later tests find AVX allowed again.
        ~AllowAvxAgain() { oversampling::avx::setAllowed (true); }
    } allowAvxAgain;

    for (const bool avx : {true, false})
        for (const auto& model : modelCases)
            for (int factor = 0; factor <= 3; ++factor)
            {
                oversampling::avx::setAllowed (avx);
                SCOPED_TRACE (std::string (model.name) + " factor index " + std::to_string (factor) +
                              (avx && oversampling::avx::isAvailable() ? " (AVX)" : " (baseline)"));
                ModelPair pair{model.make(), model.make()};
                pair.both (
                    [&] (ModelFrame& m)
                    {
                        m.setSampleRate (rate);
                        m.setBlockSize (512, true);
                        m.reset();
                        // Factor / 3 maps the parameter onto indices 0 to 3.
                        m.setParameter (ModelParameter::Oversampling, (float)factor / 3.0f);
                        m.applyAllParameters();
                    });

                std::vector<float> outL[2], outR[2];
                for (int which = 0; which < 2; ++which)
                {
                    outL[which] = inputL;
                    outR[which] = inputR;
                }

                int block = 0;
                for (int start = 0; start < length; ++block)
                {
                    // The last block is cut down to the samples that remain.
                    const int n = std::min (blockSizes[block % 6], length - start);
                    // The mode changes every 22050 samples: the second of every three spans is
                    // mono, for example samples 22050 to 44099.
                    const bool mono = (start / 22050) % 3 == 1;
                    if (block % 40 == 0)
                    {
                        // Every 40th block both models receive the same pot changes, with p
                        // cycling through 0, 1/6 and so on up to 1; input volume and dry/wet are
                        // set without an update call.
                        const float p = (float)((block / 40) % 7) / 6.0f;
                        pair.both (
                            [&] (ModelFrame& m)
                            {
                                m.setParameter (ModelParameter::Distortion, p);
                                m.updateParameter (ModelParameter::Distortion);
                                m.setParameter (ModelParameter::Tone, 1.0f - p);
                                m.updateParameter (ModelParameter::Tone);
                                m.setParameter (ModelParameter::Level, 0.3f + 0.5f * p);
                                m.updateParameter (ModelParameter::Level);
                                m.setParameter (ModelParameter::InputVolume, 0.25f + p);
                                m.setParameter (ModelParameter::DryWet, 1.0f - 0.5f * p);
                            });
                    }

                    for (int which = 0; which < 2; ++which)
                    {
                        ModelFrame& m = which == 0 ? *pair.reference : *pair.optimised;
                        // The path object lives for one iteration, so the reference path is on
                        // only while model 0 processes and off again before the optimised model
                        // runs.
                        std::unique_ptr<ScopedReferencePath> path;
                        if (which == 0)
                            path = std::make_unique<ScopedReferencePath>();
                        float* l = outL[which].data() + start;
                        float* r = outR[which].data() + start;
                        if (mono)
                            m.processMono (l, n);
                        else
                            m.processStereo (l, r, n);
                    }
                    start += n;
                }

                EXPECT_TRUE (sameBits (outL[0], outL[1]));
                EXPECT_TRUE (sameBits (outR[0], outR[1]));
                // The chain must actually change the signal, so matching output cannot come from
                // two untouched copies.
                EXPECT_FALSE (sameBits (outL[1], inputL)); // the chain really ran
            }
}

// The blocks alone, from histories the kernels cannot assume zero-stuffed: filters primed with
// arbitrary sub-samples, and a factor taken over without clearing the dry path.
TEST (ReferenceIdentity, KernelsMatchFromHistoriesWithoutStuffedZeros)
{
    const auto input = testSignal (20000, 3);

    for (int factor = 1; factor <= 3; ++factor)
    {
        SCOPED_TRACE (factor);
        RatDiodeStageOS stage[2];
        DS1DiodeStageOS memoryStage[2];
        OversamplingAlignment dry[2];
        std::vector<float> out[2][3];

        for (int which = 0; which < 2; ++which)
        {
            std::unique_ptr<ScopedReferencePath> path;
            if (which == 0)
                path = std::make_unique<ScopedReferencePath>();

            // Five stereo steps with non-zero values prime each stage's filters with sub-sample
            // histories that no zero-stuffed input would produce.
            for (DiodeStageOSBase* s :
                 {(DiodeStageOSBase*)&stage[which], (DiodeStageOSBase*)&memoryStage[which]})
            {
                s->setSampleRate (44100.0f);
                s->setFactorIndex (factor);
                s->prepareOversampling();
                for (int i = 0; i < 5; ++i)
                {
                    double l = 0.3 * (i + 1), r = -0.2 * (i + 2);
                    s->interpolateStereo (l, r);
                    s->decimateStereo (l, r);
                }
            }

            // The dry path runs 101 samples at 2x, then takes the new factor without a reset, so
            // it starts from the 2x histories.
            dry[which].setSampleRate (44100.0f);
            dry[which].setFactorIndex (1);
            dry[which].update();
            std::vector<float> warm (input.begin(), input.begin() + 101);
            dry[which].processMono (warm.data(), (int)warm.size());
            dry[which].setFactorIndex (factor);
            dry[which].update(); // keeps the 2x history

            // Each of the three buffers starts as a copy of the input.
            for (auto& o : out[which])
                o = input;
            // Buffers are chained: buffer 0 runs in stereo beside buffer 1 for 10000 samples, then
            // in mono for the rest. Buffer 1 then feeds the memory stage beside buffer 2, and the
            // dry path takes buffer 2 in mono and then buffers 0 and 2 in stereo.
            stage[which].processStereo (out[which][0].data(), out[which][1].data(), 10000);
            stage[which].processMono (out[which][0].data() + 10000, 10000);
            memoryStage[which].processStereo (out[which][1].data(), out[which][2].data(), 20000);
            dry[which].processMono (out[which][2].data(), 20000);
            dry[which].processStereo (out[which][0].data(), out[which][2].data(), 20000);
        }

        for (int k = 0; k < 3; ++k)
            EXPECT_TRUE (sameBits (out[0][k], out[1][k])) << "buffer " << k;
    }
}

// The paired curve read against two single reads, across the table's ends, its edges and
// values that are not numbers, in every combination of lanes.
TEST (ReferenceIdentity, PairedCurveReadMatchesSingleReads)
{
    RatDiodeStageOS stage;
    const auto& reader = stage.getReader();
    // The step is taken as 9/8192, the span from -4.5 to 4.5 cut into 8192; the inputs sit on,
    // just inside and just short of those points near both ends.
    const double step = 9.0 / 8192.0;
    const double inputs[] = {0.0,
                             -0.0,
                             0.123456789,
                             -1.0,
                             3.9,
                             -4.5,
                             -4.5 + step,
                             -4.5 + step * 0.999,
                             4.5 - 2 * step,
                             4.5 - 2.001 * step,
                             4.5,
                             5.0,
                             -7.0,
                             1e300,
                             -1e300,
                             std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    for (double a : inputs)
        for (double b : inputs)
        {
            double sl = a, sr = b;
            // _mm_set_pd puts its second argument in the low lane, so a is the left lane and b the
            // right.
            const __m128d pair = reader.lookupPair (_mm_set_pd (b, a));
            const double l = _mm_cvtsd_f64 (pair), r = _mm_cvtsd_f64 (_mm_unpackhi_pd (pair, pair));
            reader.lookup (sl);
            reader.lookup (sr);
            // memcmp so that NaN results and signed zeros must match bit for bit.
            EXPECT_EQ (std::memcmp (&l, &sl, sizeof l), 0) << a << " " << b;
            EXPECT_EQ (std::memcmp (&r, &sr, sizeof r), 0) << a << " " << b;
        }
}

// The corner-parallel read of the network with memory against the plain read, over the grid,
// its edges, beyond it and on non-numbers, for input and previous output alike.
TEST (ReferenceIdentity, CornerParallelNetworkReadMatchesThePlainRead)
{
    DS1DiodeStageOS stage;
    const auto& reader = stage.getReader();
    // The weights are fetched once and shared by the plain read and the paired read.
    const auto weights = reader.currentWeights();
    const double values[] = {0.0,
                             -0.0,
                             0.3,
                             -0.77,
                             0.999,
                             -1.0,
                             1.0,
                             1.0 - 1e-12,
                             2.1,
                             -4.5,
                             4.5 - 1e-9,
                             4.5,
                             9.0,
                             -1e300,
                             std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    for (double x : values)
        for (double previous : values)
        {
            double b = x, pb = previous;
            const double a = reader.read (x, previous, weights);
            // lookup takes the input and the previous output by reference and also writes its
            // result into the previous output, so pb must equal b.
            reader.lookup (b, pb);
            EXPECT_EQ (std::memcmp (&a, &b, sizeof a), 0) << x << " " << previous;
            EXPECT_EQ (std::memcmp (&pb, &b, sizeof pb), 0) << x << " " << previous;

            // Both lanes of the paired read, against a partner lane inside the grid and one
            // outside it.
            for (const double other : {0.3, 9.0})
            {
                const __m128d pair =
                    reader.readPair (_mm_set_pd (other, x), _mm_set_pd (-0.2, previous), weights);
                double c = other, pc = -0.2;
                reader.lookup (c, pc);
                const double left = _mm_cvtsd_f64 (pair),
                             right = _mm_cvtsd_f64 (_mm_unpackhi_pd (pair, pair));
                EXPECT_EQ (std::memcmp (&left, &b, sizeof b), 0) << x << " " << previous << " with " << other;
                EXPECT_EQ (std::memcmp (&right, &c, sizeof c), 0)
                    << x << " " << previous << " with " << other;
            }
        }
}

// The paired limiter against the single one below, at and above the threshold and on
// non-numbers, in every combination of lanes.
TEST (ReferenceIdentity, PairedLimiterMatchesTheSingleLimiter)
{
    // Includes a denormal, the exact threshold on both sides, the 4.66 value where the ceiling is
    // reached, and values far beyond it.
    const double values[] = {0.0,
                             -0.0,
                             1e-310,
                             0.1234567891234,
                             -3.3,
                             OpampLimiter::threshold,
                             -OpampLimiter::threshold,
                             4.2,
                             -4.5,
                             4.660716391,
                             7.0,
                             -1e300,
                             std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    for (double a : values)
        for (double b : values)
        {
            const __m128d pair = OpampLimiter::limitPair (_mm_set_pd (b, a));
            const double l = _mm_cvtsd_f64 (pair), r = _mm_cvtsd_f64 (_mm_unpackhi_pd (pair, pair));
            // Each lane of the paired result must equal the single limiter applied to that lane's
            // input.
            const double sl = OpampLimiter::limit (a), sr = OpampLimiter::limit (b);
            EXPECT_EQ (std::memcmp (&l, &sl, sizeof l), 0) << a << " " << b;
            EXPECT_EQ (std::memcmp (&r, &sr, sizeof r), 0) << a << " " << b;
        }
}
