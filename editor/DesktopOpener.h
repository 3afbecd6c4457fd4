#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Hands a folder, a document or a web page to the desktop's default application. Everything the
// editor opens goes through here, so tests can record the request instead of starting programs.
namespace DesktopOpener
{
// A folder opens in the file manager, a document in its default application.
void openFile (const juce::File& file);
void openWebPage (const juce::URL& url);

// Receives every request instead of the desktop (the argument is the full path or the address);
// an empty function restores the desktop.
void setHandlerForTests (std::function<void (const juce::String&)> handler);
} // namespace DesktopOpener
