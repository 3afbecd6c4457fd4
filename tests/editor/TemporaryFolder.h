#pragma once

#include <juce_core/juce_core.h>

#include <stdlib.h>

// A new, empty folder of its own in the temporary directory. ctest runs the cases of one suite
// side by side in separate processes, so a fixed or merely "non-existent" name would be shared.
inline juce::File createTemporaryFolder (const juce::String& prefix)
{
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile (prefix + "-XXXXXX")
                       .getFullPathName()
                       .toStdString();
    return ::mkdtemp (pattern.data()) != nullptr ? juce::File (pattern) : juce::File();
}
