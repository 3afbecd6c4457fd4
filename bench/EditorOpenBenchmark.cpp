// How long the host waits when it opens the editor: the constructor with the settings file, the
// factory-preset check and every film strip decoded from its PNG, and that plus the first paint.
// Closing (which writes the settings file) is not timed.
//
//   xvfb-run -a -s "-screen 0 1024x768x24" ./build/bench/TarquelEditorOpenBenchmark
//
// The documents and common data folders point into a temporary folder for the run.

#include "bench/ScratchHome.h"
#include "editor/PluginFolders.h"
#include "processor/TarquelVR5812AudioProcessor.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace
{
std::unique_ptr<TarquelVR5812AudioProcessor> theProcessor;

TarquelVR5812AudioProcessor& processor()
{
    return *theProcessor;
}

void closeEditor (juce::AudioProcessorEditor* editor)
{
    processor().editorBeingDeleted (editor);
    delete editor;
}

void BM_OpenEditor (benchmark::State& state)
{
    for (auto _ : state)
    {
        auto* editor = processor().createEditorIfNeeded();
        benchmark::DoNotOptimize (editor);

        state.PauseTiming();
        closeEditor (editor);
        state.ResumeTiming();
    }
}

void BM_OpenEditorAndPaint (benchmark::State& state)
{
    for (auto _ : state)
    {
        auto* editor = processor().createEditorIfNeeded();
        auto image = editor->createComponentSnapshot (editor->getLocalBounds());
        benchmark::DoNotOptimize (image);

        state.PauseTiming();
        closeEditor (editor);
        state.ResumeTiming();
    }
}

BENCHMARK (BM_OpenEditor)->Unit (benchmark::kMillisecond)->Repetitions (5)->ReportAggregatesOnly (true);
BENCHMARK (BM_OpenEditorAndPaint)
    ->Unit (benchmark::kMillisecond)
    ->Repetitions (5)
    ->ReportAggregatesOnly (true);
} // namespace

int main (int argc, char** argv)
{
    const auto scratch = makeScratchHome ("TarquelEditorOpenBenchmark");
    if (scratch == juce::File())
        return 1;

    {
        const juce::ScopedJuceInitialiser_GUI gui;
        theProcessor = std::make_unique<TarquelVR5812AudioProcessor>();
        processor().prepareToPlay (44100.0, 512);

        benchmark::Initialize (&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        theProcessor.reset();
    }

    scratch.deleteRecursively();
    return 0;
}
