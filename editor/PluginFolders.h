#pragma once

#include <juce_core/juce_core.h>

// Where the plug-in keeps presets and settings, and where the installer leaves the factory
// presets and the manual. Every path is built afresh from the two roots on each call, so a
// test can point the roots at a temporary folder: the user documents folder follows HOME
// (and XDG_DOCUMENTS_DIR), the common application data folder has an in-process override.
namespace PluginFolders
{
juce::File userDocuments();
juce::File commonApplicationData();

// An empty file restores the platform's folder.
void setCommonApplicationDataOverride (const juce::File& folder);

juce::File userPresetFolder();
// Makes the user preset folder, with any missing parents: a new user has none until the first
// save or visit. True when it is a folder afterwards.
bool createUserPresetFolder();
juce::File settingsFile();
juce::File factoryPresetFolder();
juce::File fallbackFactoryPresetFolder();
juce::File userManual();
} // namespace PluginFolders
