#include "dsp/rat/RatDistortion2.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

// The Pro model on a stereo 220 Hz sine at 44.1 kHz in blocks of 512, per oversampling factor
// index (0 = 1x ... 3 = 8x). The ns_per_sample counter is per stereo sample.
static void ratModel (benchmark::State& state)
{
    constexpr int blockSize = 512;
    const int factorIndex = (int) state.range (0);

    RatDistortion2 model;
    model.setSampleRate (44100.0f);
    model.setBlockSize (blockSize, true);
    model.reset();
    model.setParameter (6, (float) factorIndex / 3.0f);
    model.applyAllParameters();

    std::vector<float> source (blockSize), left (blockSize), right (blockSize);
    for (int i = 0; i < blockSize; ++i)
        source[(size_t) i] = 0.5f * std::sin (6.283185307f * 220.0f * (float) i / 44100.0f);

    for (auto _ : state)
    {
        left = source;
        right = source;
        model.processStereo (left.data(), right.data(), blockSize);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["ns_per_sample"] = benchmark::Counter (
        (double) state.iterations() * blockSize, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (ratModel)->DenseRange (0, 3)->Unit (benchmark::kMicrosecond);
