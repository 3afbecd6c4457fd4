#include "editor/DesktopOpener.h"

namespace DesktopOpener
{
namespace
{
std::function<void (const juce::String&)>& testHandler()
{
    static std::function<void (const juce::String&)> handler;
    return handler;
}
} // namespace

void openFile (const juce::File& file)
{
    if (auto& handler = testHandler())
        handler (file.getFullPathName());
    else
        file.startAsProcess();
}

void openWebPage (const juce::URL& url)
{
    if (auto& handler = testHandler())
        handler (url.toString (false));
    else
        url.launchInDefaultBrowser();
}

void setHandlerForTests (std::function<void (const juce::String&)> handler)
{
    testHandler() = std::move (handler);
}
} // namespace DesktopOpener
