#pragma once

#include <juce_core/juce_core.h>

// Replacing a file's contents so that it never ends up half-written.
namespace safefile
{
// What a write does with a file that is at the target when the new contents are put in place.
enum class Existing
{
    replace,
    // The write fails and the file stays as it is, even when it appeared only while the new
    // contents were being written (another program saving the same name).
    keep
};

// Writes the bytes to a new file beside the target, checking every write, the flush to disk
// and the size written, then renames it over the target: the target holds either all of its
// old contents or all of the new ones. A link is written through to the file it names, and an
// existing file keeps its permissions. A target that exists but is not a regular file (a
// folder, a pipe, a device), or a link that names nothing or no regular file, is refused and
// left alone. With Existing::keep, an existing file is never replaced: the new name is taken
// in one step that fails when the name is taken. On any failure the new file is removed. True
// when the new contents are in place.
bool replaceContents (const juce::File& target, const void* data, size_t numBytes,
                      Existing existing = Existing::replace);
} // namespace safefile
