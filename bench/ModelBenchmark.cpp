#include "dsp/crunchbox/CrunchBoxDistortion2.h"
#include "dsp/distortion3/Distortion3Distortion2.h"
#include "dsp/ds1/DS1Distortion2.h"
#include "dsp/rat/RatDistortion2.h"
#include "dsp/superlead/SuperLeadDistortion2.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int blockSize = 512;
constexpr float sampleRate = 44100.0f;

// One stereo 512-sample block through a model at default settings; range(0) is the
// oversampling factor index (1x, 2x, 4x, 8x). Reports samples per second of real time.
template <typename Model>
void processStereoBlock (benchmark::State& state)
{
    Model model;
    model.setSampleRate (sampleRate);
    model.setBlockSize (blockSize, true);
    model.reset();
    model.setParameter (ModelParameter::Oversampling, (float)state.range (0) / 3.0f);
    model.applyAllParameters();

    std::vector<float> left (blockSize), right (blockSize);
    int phase = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i, ++phase)
            left[(size_t)i] = right[(size_t)i] = 0.5f * std::sin (0.0313f * (float)phase);
        model.processStereo (left.data(), right.data(), blockSize);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["realtime_x"] =
        benchmark::Counter ((double)state.iterations() * blockSize / sampleRate, benchmark::Counter::kIsRate);
}
} // namespace

BENCHMARK_TEMPLATE (processStereoBlock, Distortion3Distortion2)->DenseRange (0, 3);
BENCHMARK_TEMPLATE (processStereoBlock, DS1Distortion2)->DenseRange (0, 3);
BENCHMARK_TEMPLATE (processStereoBlock, SuperLeadDistortion2)->DenseRange (0, 3);
BENCHMARK_TEMPLATE (processStereoBlock, CrunchBoxDistortion2)->DenseRange (0, 3);
BENCHMARK_TEMPLATE (processStereoBlock, RatDistortion2)->DenseRange (0, 3);

BENCHMARK_MAIN();
