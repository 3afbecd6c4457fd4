#include "editor/presets/FactoryPresets.h"

#include "editor/PluginFolders.h"
#include "processor/PatchText.h"
#include "processor/SafeFileWriter.h"

namespace FactoryPresets
{
namespace
{
constexpr int maxFolderDepth = 16;

// Settings files whose copy counted as done in this process.
juce::CriticalSection rememberedLock;
juce::StringArray& rememberedCopies()
{
    static juce::StringArray copies;
    return copies;
}

bool copyPresetFile (const juce::File& from, const juce::File& to, bool replaceExisting)
{
    // A user folder of the preset's name is never replaced; a user preset only when asked.
    if (to.isDirectory() || (!replaceExisting && (to.exists() || to.isSymbolicLink())))
        return false;

    juce::MemoryBlock content;
    return patchtext::readPresetFileBytes (from, content) &&
           safefile::replaceContents (to, content.getData(), content.getSize());
}

// Copies the regular files of a tree (links followed, files before sub-folders) and returns how
// many it copied; a file that cannot be read or written is skipped.
int copyFolder (const juce::File& from, const juce::File& to, bool replaceExisting, int depth)
{
    if (depth > maxFolderDepth || !from.isDirectory() || !to.createDirectory().wasOk())
        return 0;

    int copied = 0;
    for (const auto& file : from.findChildFiles (juce::File::findFiles, false))
        copied += copyPresetFile (file, to.getChildFile (file.getFileName()), replaceExisting) ? 1 : 0;

    for (const auto& folder : from.findChildFiles (juce::File::findDirectories, false))
        copied += copyFolder (folder, to.getChildFile (folder.getFileName()), replaceExisting, depth + 1);

    return copied;
}

void remember (const juce::File& settingsFile)
{
    const juce::ScopedLock lock (rememberedLock);
    rememberedCopies().addIfNotAlreadyThere (settingsFile.getFullPathName());
}
} // namespace

bool readCopiedFlag (const juce::File& settingsFile)
{
    juce::MemoryBlock content;
    if (!patchtext::readPresetFileBytes (settingsFile, content))
        return false;

    const auto root = juce::XmlDocument::parse (content.toString());
    if (root == nullptr)
        return false;

    // The root's own tag is not checked; the element is found whatever its letter case.
    for (auto* element : root->getChildIterator())
        if (element->getTagName().equalsIgnoreCase ("PresetProperties"))
            return element->getBoolAttribute ("v100Copied");

    return false;
}

bool writeCopiedFlag (const juce::File& settingsFile, bool copied)
{
    if (settingsFile.isDirectory() || !settingsFile.getParentDirectory().createDirectory().wasOk())
        return false;

    juce::XmlElement root ("vornelPluginProperty");
    root.createNewChildElement ("PresetProperties")->setAttribute ("v100Copied", copied ? "true" : "false");

    juce::MemoryOutputStream text;
    root.writeTo (text);
    return safefile::replaceContents (settingsFile, text.getData(), text.getDataSize());
}

bool isCopyRemembered (const juce::File& settingsFile)
{
    const juce::ScopedLock lock (rememberedLock);
    return rememberedCopies().contains (settingsFile.getFullPathName());
}

bool install (bool presetsCopied)
{
    const auto userFolder = PluginFolders::userPresetFolder();
    const auto factoryFolder = PluginFolders::factoryPresetFolder();
    const auto settingsFile = PluginFolders::settingsFile();

    if (!presetsCopied && factoryFolder.isDirectory())
    {
        // The flag goes down before any user preset is replaced, so a later opening never
        // replaces one again; where it cannot be recorded, the copy only adds what is missing.
        const auto recorded = writeCopiedFlag (settingsFile, true);

        if (copyFolder (factoryFolder, userFolder, recorded, 0) > 0)
        {
            remember (settingsFile);
            return true;
        }

        if (recorded)
            writeCopiedFlag (settingsFile, false);
    }

    if (presetsCopied)
        return true;

    // Only a user without any preset folder gets the fallback set; it is not recorded as copied.
    const auto fallbackFolder = PluginFolders::fallbackFactoryPresetFolder();
    if (!userFolder.isDirectory() && fallbackFolder.isDirectory())
        copyFolder (fallbackFolder, userFolder, false, 0);

    return false;
}

void forgetCopiesForTests()
{
    const juce::ScopedLock lock (rememberedLock);
    rememberedCopies().clear();
}
} // namespace FactoryPresets
