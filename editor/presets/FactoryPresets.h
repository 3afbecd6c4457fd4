#pragma once

#include <juce_core/juce_core.h>

// The settings file's "v100Copied" flag and the first-run copy of the factory presets into the
// user preset folder. The factory tree replaces same-named user presets at most once: only a
// copy whose flag was recorded first may replace anything, and a copy that copied any preset
// counts as done, in the settings file and, for the rest of the process, in memory.
namespace FactoryPresets
{
// What the settings file records of the factory copy.
enum class CopyRecord
{
    notCopied, // no settings file, or "v100Copied" false
    copied,    // "v100Copied" true
    unreadable // a settings file is there but is refused or is no settings document
};

// The settings file read through the guarded document reader. A file that is there but is not
// read (not a regular file, too large, malformed, hostile, or not ours) is unreadable: it may
// have held "true", so it must never let a copy replace user presets.
CopyRecord readCopyRecord (const juce::File& settingsFile);

// Writes the settings document holding the flag, in one try, through a temporary file that
// replaces the old one (a link there included, whatever file it names stays as it was); true
// when the new document is in place.
bool writeCopiedFlag (const juce::File& settingsFile, bool copied);

// True when a copy into the folders of this settings file already counted as done in this
// process, whatever the settings file could record.
bool isCopyRemembered (const juce::File& settingsFile);

// The editor's first-run installation: copies the factory tree and, for a user without a preset
// folder, the fallback set. The copy takes regular files of at most 640 KiB, each through a
// temporary file (a file that fails is skipped), within the preset menu's scan bounds, each real
// folder once however links lead to it and none it has written to, every name taken as it is (a
// leading "~" names no home folder). A user preset that is a link is left alone. A copy that only
// adds never replaces a preset, even one saved under the name while it runs. After an unreadable
// record it only adds missing presets and counts as a copy made before. Returns the new value of
// the editor's "presets copied" flag.
bool install (CopyRecord record);
} // namespace FactoryPresets
