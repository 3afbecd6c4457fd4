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

// What a write does when the target is a link.
enum class Link
{
    // The file the link names gets the new contents: a save the user asks for, where a linked
    // preset is the user's own choice.
    follow,
    // The link itself is replaced by a regular file and what it names is left alone: a write the
    // user did not ask for never goes through a link planted at the file's own name. Only that
    // last name is looked at: the folders on the way are followed as any path is, so a folder
    // that is itself a link (a "Vornel" or "Settings" folder linked elsewhere) takes the write to
    // where it points.
    replace
};

// Writes the bytes to a new file beside the target, checking every write, the flush to disk
// and the size written, then renames it over the target: the target holds either all of its
// old contents or all of the new ones. With Link::follow a link is written through to the file
// it names; with Link::replace the new file takes the link's own place, beside it, and gets the
// permissions of any new file. An existing file keeps its permissions. A target that exists but
// is not a regular file (a folder, a pipe, a device), or a link to one, is refused and left
// alone; so is a link that names nothing, unless it is to be replaced. With Existing::keep, an
// existing file is never replaced: the new name is taken in one step that fails when the name is
// taken. On any failure the new file is removed. True when the new contents are in place.
bool replaceContents (const juce::File& target, const void* data, size_t numBytes,
                      Existing existing = Existing::replace, Link link = Link::follow);
} // namespace safefile
