/*
 * Builds every preset, settings and manual path by chaining fixed child names onto one of two
 * roots: the user documents folder, or the common application data folder, which a process-wide
 * override can replace. No path is cached, so a new override or a changed platform folder shows on
 * the next call.
 */
#include "editor/PluginFolders.h"

namespace PluginFolders
{
namespace
{
// A function-local static, so the override lasts for the whole process and starts as the empty
// file, which means no override.
juce::File& commonDataOverride()
{
    static juce::File folder;
    return folder;
}
} // namespace

juce::File userDocuments()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
}

juce::File commonApplicationData()
{
    const auto& folder = commonDataOverride();
    // Only an override equal to a default-constructed file counts as unset, so passing
    // juce::File() brings back the platform folder.
    return folder == juce::File()
               ? juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory)
               : folder;
}

void setCommonApplicationDataOverride (const juce::File& folder)
{
    commonDataOverride() = folder;
}

juce::File userPresetFolder()
{
    return userDocuments().getChildFile ("Vornel").getChildFile ("Presets").getChildFile ("TarquelVR5812");
}

bool createUserPresetFolder()
{
    // Succeeds when the folder already exists as well as when it is newly made.
    return userPresetFolder().createDirectory().wasOk();
}

juce::File settingsFile()
{
    return userDocuments()
        .getChildFile ("Vornel")
        .getChildFile ("Settings")
        .getChildFile ("TarquelVR5812.setting");
}

static juce::File factoryRoot()
{
    return commonApplicationData()
        .getChildFile ("Vornel")
        .getChildFile ("Default Presets")
        .getChildFile ("TarquelVR5812");
}

juce::File factoryPresetFolder()
{
    // Both factory folders share one root and differ only in their last child.
    return factoryRoot().getChildFile ("Ver.1.0.0");
}

juce::File fallbackFactoryPresetFolder()
{
    return factoryRoot().getChildFile ("All");
}

juce::File userManual()
{
    return commonApplicationData()
        .getChildFile ("Vornel")
        .getChildFile ("User Manuals")
        .getChildFile ("TarquelVR5812 Manual.pdf");
}
} // namespace PluginFolders
