#pragma once

#include <juce_core/juce_core.h>

// Hands a folder, a document or a web page to the desktop's default application. Everything the
// editor opens goes through here.
namespace DesktopOpener
{
// A folder opens in the file manager, a document in its default application. False when the
// desktop's opener could not be started (none installed, or it failed to run), so the caller
// can say so instead of showing nothing.
bool openFile (const juce::File& file);
bool openWebPage (const juce::URL& url);
} // namespace DesktopOpener
