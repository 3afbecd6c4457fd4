#include "dsp/crunchbox/CrunchBoxDistortion2.h"
#include "dsp/distortion3/Distortion3Distortion2.h"
#include "dsp/ds1/DS1Distortion2.h"
#include "dsp/rat/RatDistortion2.h"
#include "dsp/superlead/SuperLeadDistortion2.h"
#include "reference/ReferencePath.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int blockSize = 512;
constexpr float sampleRate = 44100.0f;
const char* const factorNames[] = {"1x", "2x", "4x", "8x"};

// One stereo 512-sample block through a model at default settings; range(0) is the
// oversampling factor index (1x, 2x, 4x, 8x), range(1) is 1 for the straight reference path.
// The time per iteration divided by the block is the cost of one stereo sample.
template <typename Model>
void processStereoBlock (benchmark::State& state)
{
    Model model;
    model.setSampleRate (sampleRate);
    model.setBlockSize (blockSize, true);
    model.reset();
    model.setParameter (ModelParameter::Oversampling, (float)state.range (0) / 3.0f);
    model.applyAllParameters();

    std::unique_ptr<ScopedReferencePath> reference;
    if (state.range (1) != 0)
        reference = std::make_unique<ScopedReferencePath>();

    // The input is computed before timing starts, so the figures are the model's alone: a sine
    // of 0.5 peak at about 220 Hz, 256 blocks long, replayed block by block.
    constexpr int numBlocks = 256;
    std::vector<float> input ((size_t)(blockSize * numBlocks));
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = 0.5f * std::sin (0.0313f * (float)i);

    std::vector<float> left (blockSize), right (blockSize);
    int block = 0;
    for (auto _ : state)
    {
        const float* source = input.data() + (size_t)(blockSize * block);
        block = (block + 1) % numBlocks;
        std::copy_n (source, blockSize, left.data());
        std::copy_n (source, blockSize, right.data());
        model.processStereo (left.data(), right.data(), blockSize);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["ns_per_stereo_sample"] = benchmark::Counter (
        (double)state.iterations() * blockSize, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Keeps the CPU time per stereo sample of each benchmark for the side-by-side table: the
// fastest of its repetitions, the figure least disturbed by whatever else the machine runs.
class TableReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
            {
                const double ns = run.cpu_accumulated_time * 1e9 / ((double)run.iterations * blockSize);
                const auto [it, added] = nsPerSample.emplace (run.benchmark_name(), ns);
                if (!added)
                    it->second = std::min (it->second, ns);
            }
    }

    std::map<std::string, double> nsPerSample;
};

struct ModelEntry
{
    const char* name;
    const char* benchmarkName;
};

const ModelEntry models[] = {
    {"Distortion3", "processStereoBlock<Distortion3Distortion2>"},
    {"DS1", "processStereoBlock<DS1Distortion2>"},
    {"SuperLead", "processStereoBlock<SuperLeadDistortion2>"},
    {"CrunchBox", "processStereoBlock<CrunchBoxDistortion2>"},
    {"Rat", "processStereoBlock<RatDistortion2>"},
};
} // namespace

BENCHMARK_TEMPLATE (processStereoBlock, Distortion3Distortion2)->ArgsProduct ({{0, 1, 2, 3}, {1, 0}});
BENCHMARK_TEMPLATE (processStereoBlock, DS1Distortion2)->ArgsProduct ({{0, 1, 2, 3}, {1, 0}});
BENCHMARK_TEMPLATE (processStereoBlock, SuperLeadDistortion2)->ArgsProduct ({{0, 1, 2, 3}, {1, 0}});
BENCHMARK_TEMPLATE (processStereoBlock, CrunchBoxDistortion2)->ArgsProduct ({{0, 1, 2, 3}, {1, 0}});
BENCHMARK_TEMPLATE (processStereoBlock, RatDistortion2)->ArgsProduct ({{0, 1, 2, 3}, {1, 0}});

int main (int argc, char** argv)
{
    // Unless told otherwise: twelve short repetitions of every benchmark, shuffled so that the
    // reference and the optimised runs share the machine's ups and downs.
    std::vector<char*> args (argv, argv + argc);
    const auto given = [&] (const std::string& flag)
    {
        return std::any_of (args.begin(), args.end(),
                            [&] (const char* a) { return std::string (a).rfind (flag, 0) == 0; });
    };
    std::string defaults[] = {"--benchmark_repetitions=12", "--benchmark_min_time=0.1",
                              "--benchmark_enable_random_interleaving=true"};
    for (auto& flag : defaults)
        if (!given (flag.substr (0, flag.find ('='))))
            args.push_back (flag.data());
    argc = (int)args.size();
    args.push_back (nullptr);
    argv = args.data();

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();

    // ns per stereo sample (CPU time, fastest repetition), 44.1 kHz, block 512: reference,
    // optimised, ratio.
    std::printf ("\n| model | factor | reference ns | optimised ns | speed-up |\n|---|---|---:|---:|---:|\n");
    for (const auto& model : models)
        for (int f = 0; f < 4; ++f)
        {
            const std::string base = std::string (model.benchmarkName) + "/" + std::to_string (f);
            const auto ref = reporter.nsPerSample.find (base + "/1");
            const auto opt = reporter.nsPerSample.find (base + "/0");
            if (ref == reporter.nsPerSample.end() || opt == reporter.nsPerSample.end())
                continue;
            std::printf ("| %s | %s | %.1f | %.1f | %.2f |\n", model.name, factorNames[f], ref->second,
                         opt->second, ref->second / opt->second);
        }
    return 0;
}
