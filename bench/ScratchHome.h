#pragma once

#include "editor/PluginFolders.h"

#include <juce_core/juce_core.h>

#include <cstdlib>

// A benchmark's own temporary home and common data folder, so a run never reads or writes the
// user's presets or settings. An empty File when the folder cannot be made.
inline juce::File makeScratchHome (const char* programName)
{
    auto pattern = juce::String ("/tmp/") + programName + "-XXXXXX";
    juce::HeapBlock<char> path (pattern.getNumBytesAsUTF8() + 1);
    pattern.copyToUTF8 (path.get(), pattern.getNumBytesAsUTF8() + 1);
    if (::mkdtemp (path.get()) == nullptr)
        return {};

    const juce::File scratch (path.get());
    ::setenv ("HOME", scratch.getChildFile ("home").getFullPathName().toRawUTF8(), 1);
    ::unsetenv ("XDG_DOCUMENTS_DIR");
    scratch.getChildFile ("home").createDirectory();
    PluginFolders::setCommonApplicationDataOverride (scratch.getChildFile ("common"));
    return scratch;
}
