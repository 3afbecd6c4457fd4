#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Hands a folder, a document or a web page to the desktop's default application. Everything the
// editor opens goes through here, so tests can record the request instead of starting programs.
namespace DesktopOpener
{
// A folder opens in the file manager, a document in its default application. False when the
// desktop's opener could not be started (none installed, or it failed to run), so the caller
// can say so instead of showing nothing.
bool openFile (const juce::File& file);
bool openWebPage (const juce::URL& url);

// Receives every request instead of the desktop (the argument is the full path or the address),
// each counting as started; an empty function restores the desktop.
void setHandlerForTests (std::function<void (const juce::String&)> handler);
} // namespace DesktopOpener
