#pragma once

#include <juce_core/juce_core.h>

// The settings file's "v100Copied" flag and the first-run copy of the factory presets into the
// user preset folder. The factory tree replaces same-named user presets at most once: only a
// copy whose flag was recorded first may replace anything, and a copy that copied any preset
// counts as done, in the settings file and, for the rest of the process, in memory.
namespace FactoryPresets
{
// The flag as the settings file holds it; false when the file is missing, not a regular file,
// too large to be ours, or not a settings document.
bool readCopiedFlag (const juce::File& settingsFile);

// Writes the settings document holding the flag, in one try, through a temporary file that
// replaces the old one; true when the new document is in place.
bool writeCopiedFlag (const juce::File& settingsFile, bool copied);

// True when a copy into the folders of this settings file already counted as done in this
// process, whatever the settings file could record.
bool isCopyRemembered (const juce::File& settingsFile);

// The editor's first-run installation: copies the factory tree (regular files of at most 1 MiB,
// folders at most 16 levels deep, each file through a temporary file; a file that fails is
// skipped) and, for a user without a preset folder, the fallback set. Returns the new value of
// the editor's "presets copied" flag.
bool install (bool presetsCopied);

// Forgets what install remembered, as a new process would.
void forgetCopiesForTests();
} // namespace FactoryPresets
