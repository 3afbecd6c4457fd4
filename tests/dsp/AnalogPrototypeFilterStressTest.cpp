#include "dsp/filters/FxSZBase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
struct Prototype
{
    double denominator[3];
    double numerator[3];
};

// Two resonant low-passes far apart, so a set mixed from both would be easy to spot.
constexpr Prototype prototypes[] = {
    {{1.0, 0.0002, 1e-8}, {1.0, 0.0, 0.0}},
    {{1.0, 0.00001, 4e-10}, {1.0, 0.00003, 0.0}},
};

bool sameSet (const FxSZBase2& a, const FxSZBase2& b)
{
    return a.getCurrentA (1) == b.getCurrentA (1) && a.getCurrentA (2) == b.getCurrentA (2) &&
           a.getCurrentB (0) == b.getCurrentB (0) && a.getCurrentB (1) == b.getCurrentB (1) &&
           a.getCurrentB (2) == b.getCurrentB (2);
}

bool allZero (const FxSZBase2& f)
{
    return f.getCurrentA (1) == 0.0 && f.getCurrentA (2) == 0.0 && f.getCurrentB (0) == 0.0 &&
           f.getCurrentB (1) == 0.0 && f.getCurrentB (2) == 0.0;
}
} // namespace

// Run this one under ThreadSanitizer too: two threads hand prototypes over while the audio
// thread processes and now and then resets the block.
TEST (AnalogPrototypeFilterStress, ConcurrentPrototypesArriveWholeAndKeepTheOutputFinite)
{
    FxSZBase2 reference[2];
    for (int i = 0; i < 2; ++i)
    {
        reference[i].setAnalogCoefficients (prototypes[i].denominator, prototypes[i].numerator);
        reference[i].processMono (nullptr, 0);
    }

    FxSZBase2 filter;
    const int blockSize = filter.getRampLength(); // every ramp started by a block ends inside it
    std::atomic<bool> stop{false};

    auto writer = [&] (int first)
    {
        for (int n = first; !stop.load (std::memory_order_relaxed); ++n)
        {
            const auto& p = prototypes[n % 2];
            filter.setAnalogCoefficients (p.denominator, p.numerator);
        }
    };
    std::thread writerA (writer, 0), writerB (writer, 1);

    std::vector<float> left ((size_t)blockSize), right ((size_t)blockSize);
    int wholeSets = 0;
    for (int block = 0; block < 600; ++block)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            left[(size_t)i] = (float)std::sin (0.01 * (block * blockSize + i));
            right[(size_t)i] = ((i / 50) % 2 == 0) ? 0.9f : -0.9f;
        }

        if (block % 50 == 49)
            filter.reset();
        filter.processStereo (left.data(), right.data(), blockSize);

        for (int i = 0; i < blockSize; ++i)
            ASSERT_TRUE (std::isfinite (left[(size_t)i]) && std::isfinite (right[(size_t)i])) << block;

        // After a whole ramp the coefficients are exactly one handed-over set, never a mix.
        const bool whole = sameSet (filter, reference[0]) || sameSet (filter, reference[1]);
        ASSERT_TRUE (whole || allZero (filter)) << block;
        wholeSets += whole ? 1 : 0;
    }

    stop.store (true, std::memory_order_relaxed);
    writerA.join();
    writerB.join();
    EXPECT_GT (wholeSets, 0);
}
