// The preset selector rescans its folder tree on every click, name refresh and save, on
// the message thread: time one scan of a large user preset folder.
#include "editor/presets/VornelPresetMenu.h"

#include <benchmark/benchmark.h>

namespace
{
// 10 bank folders, each with 4 sound subfolders, and 40 presets in every folder, give the 50
// folders and 2,000 presets that the check below expects.
constexpr int topFolders = 10;
constexpr int subFoldersEach = 4;    // 10 + 40 = 50 folders
constexpr int presetsPerFolder = 40; // 2,000 presets

// Builds the preset tree on disk when constructed and deletes it when destroyed, so each benchmark
// run starts from the same 50 folders and leaves nothing behind.
struct PresetTree
{
    PresetTree()
    {
        // A nonexistent child name means a folder already in the temporary directory is never
        // reused or overwritten.
        root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getNonexistentChildFile ("PresetScanBenchmark", {}, false);

        int folders = 0, presets = 0;
        const auto fill = [&] (const juce::File& folder)
        {
            folder.createDirectory();
            ++folders;

            for (int i = 1; i <= presetsPerFolder; ++i, ++presets)
                folder.getChildFile ("Preset " + juce::String (i) + ".tvrp")
                    .replaceWithText ("<vornelPatch/>");
        };

        for (int t = 1; t <= topFolders; ++t)
        {
            const auto top = root.getChildFile ("Bank " + juce::String (t));
            fill (top);

            for (int s = 1; s <= subFoldersEach; ++s)
                fill (top.getChildFile ("Sound " + juce::String (s)));
        }

        // 10 * (1 + 4) = 50 folders and 50 * 40 = 2,000 presets; a change to the constants above
        // must keep these totals in step.
        jassert (folders == 50 && presets == 2000);
        // jassert compiles to nothing in release builds, which would leave both counters unread.
        juce::ignoreUnused (folders, presets);
    }

    ~PresetTree() { root.deleteRecursively(); }

    juce::File root;
};

void presetTreeScan (benchmark::State& state)
{
    // The menu is a GUI object, so JUCE's GUI layer must be initialised before it is made and must
    // outlive it.
    const juce::ScopedJuceInitialiser_GUI gui;
    const PresetTree tree;
    VornelPresetMenu menu ("presetMenu");
    menu.setRootFolder (tree.root.getFullPathName());
    menu.setWildcard ("*.tvrp");
    const auto name = VornelOptionMenuTree::withPlatformSeparators ("Bank 5/Sound 2/Preset 20.tvrp");

    // Each setCurrentName is one full rescan of the tree, which is the cost being timed.
    for (auto _ : state)
    {
        menu.setCurrentName (name);
        benchmark::DoNotOptimize (menu.getCurrentIndex());
    }

    // After the scans the next item id must be 2001 (one past the 2,000 presets) and the menu must
    // not report itself modified, or the run is marked as failed.
    if (menu.getNextItemId() != 2001 || menu.isModified())
        state.SkipWithError ("the scan did not list every preset");

    state.counters["presets"] = menu.getNextItemId() - 1;
}
} // namespace

// A scan of 2,000 files takes long enough to be reported in milliseconds.
BENCHMARK (presetTreeScan)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
