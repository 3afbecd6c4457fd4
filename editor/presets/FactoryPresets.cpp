#include "editor/presets/FactoryPresets.h"

#include "editor/PluginFolders.h"
#include "editor/presets/VornelOptionMenuTree.h"
#include "processor/PatchText.h"
#include "processor/SafeFileWriter.h"

#include <set>
#include <vector>

namespace FactoryPresets
{
namespace
{
using Tree = VornelOptionMenuTree;

// Settings files whose copy counted as done in this process.
juce::CriticalSection rememberedLock;
juce::StringArray& rememberedCopies()
{
    static juce::StringArray copies;
    return copies;
}

bool copyPresetFile (const juce::File& from, const juce::File& to, bool replaceExisting)
{
    // A user folder of the preset's name is never replaced, nor a user preset that is a link
    // (what it names may lie outside the preset folder); any other user preset only when asked.
    if (to.isDirectory() || to.isSymbolicLink() || (!replaceExisting && to.exists()))
        return false;

    juce::MemoryBlock content;
    if (!patchtext::readDocumentFileBytes (from, content))
        return false;

    // A preset another editor saved under the name since the check is kept unless replacing was
    // asked for; a link put there meanwhile is replaced, never written through.
    return safefile::replaceContents (
        to, content.getData(), content.getSize(),
        replaceExisting ? safefile::Existing::replace : safefile::Existing::keep, safefile::Link::replace);
}

// One copy of a tree, bounded as a scan of the preset menu is: a factory folder may hold links,
// even a link back to itself or into the user's preset folder, and the copy runs on the message
// thread as the editor opens. Each folder written to counts as visited, so the copy never walks
// what it has just written.
class TreeCopy
{
public:
    explicit TreeCopy (bool replaceExisting)
        : replaceExisting_ (replaceExisting)
    {
    }

    // Copies the regular files of the tree (links followed, files before sub-folders) and
    // returns how many it copied; a file that cannot be read or written is skipped.
    int copy (const juce::File& from, const juce::File& to)
    {
        visitedFolders_.insert (Tree::folderIdentity (from));
        walkedFolders_ = 1;
        copyFolder (from, to, 0);
        return copied_;
    }

private:
    void copyFolder (const juce::File& from, const juce::File& to, int depth)
    {
        if (!from.isDirectory() || !to.createDirectory().wasOk())
            return;

        visitedFolders_.insert (Tree::folderIdentity (to));

        std::vector<juce::File> files;
        std::vector<juce::File> folders;
        for (const auto& entry :
             juce::RangedDirectoryIterator (from, false, "*", juce::File::findFilesAndDirectories))
        {
            if (++entries_ > Tree::maxScannedEntries)
                break;
            (entry.isDirectory() ? folders : files).push_back (entry.getFile());
        }

        for (const auto& file : files)
        {
            if (++files_ > Tree::maxScannedItems)
                return;
            copied_ +=
                copyPresetFile (file, Tree::childByName (to, file.getFileName()), replaceExisting_) ? 1 : 0;
        }

        for (const auto& folder : folders)
        {
            if (depth >= Tree::maxScannedDepth || walkedFolders_ >= Tree::maxScannedFolders)
                return;
            if (visitedFolders_.insert (Tree::folderIdentity (folder)).second)
            {
                ++walkedFolders_;
                copyFolder (folder, Tree::childByName (to, folder.getFileName()), depth + 1);
            }
        }
    }

    const bool replaceExisting_;
    // Folders read from and written to; only those read count against the scan bound.
    std::set<juce::String> visitedFolders_;
    int walkedFolders_ = 0;
    int entries_ = 0;
    int files_ = 0;
    int copied_ = 0;
};

void remember (const juce::File& settingsFile)
{
    const juce::ScopedLock lock (rememberedLock);
    rememberedCopies().addIfNotAlreadyThere (settingsFile.getFullPathName());
}
} // namespace

CopyRecord readCopyRecord (const juce::File& settingsFile)
{
    if (!settingsFile.exists() && !settingsFile.isSymbolicLink())
        return CopyRecord::notCopied;

    const auto root = patchtext::parseDocumentFile (settingsFile);
    if (root == nullptr)
        return CopyRecord::unreadable;

    // The root's tag is not compared: the document guard has let through only names of ours, as
    // we spell them. The element is found whatever its letter case, which the guard allows it.
    for (auto* element : root->getChildIterator())
        if (element->getTagName().equalsIgnoreCase ("PresetProperties"))
            return element->getBoolAttribute ("v100Copied") ? CopyRecord::copied : CopyRecord::notCopied;

    return CopyRecord::unreadable;
}

bool writeCopiedFlag (const juce::File& settingsFile, bool copied)
{
    if (settingsFile.isDirectory() || !settingsFile.getParentDirectory().createDirectory().wasOk())
        return false;

    juce::XmlElement root ("vornelPluginProperty");
    root.createNewChildElement ("PresetProperties")->setAttribute ("v100Copied", copied ? "true" : "false");

    juce::MemoryOutputStream text;
    root.writeTo (text);
    // Written at every closing, unasked: a settings file that is a link is replaced, never
    // written through to a file outside the settings folder.
    return safefile::replaceContents (settingsFile, text.getData(), text.getDataSize(),
                                      safefile::Existing::replace, safefile::Link::replace);
}

bool isCopyRemembered (const juce::File& settingsFile)
{
    const juce::ScopedLock lock (rememberedLock);
    return rememberedCopies().contains (settingsFile.getFullPathName());
}

bool install (CopyRecord record)
{
    const auto userFolder = PluginFolders::userPresetFolder();
    const auto factoryFolder = PluginFolders::factoryPresetFolder();
    const auto settingsFile = PluginFolders::settingsFile();

    if (record == CopyRecord::copied)
        return true;

    // What the file held is unknown, so nothing is replaced; the copy made before may have
    // missed presets that a new factory set brings.
    if (record == CopyRecord::unreadable)
    {
        if (factoryFolder.isDirectory() && TreeCopy (false).copy (factoryFolder, userFolder) > 0)
            remember (settingsFile);
        return true;
    }

    if (factoryFolder.isDirectory())
    {
        // The flag goes down before any user preset is replaced, so a later opening never
        // replaces one again; where it cannot be recorded, the copy only adds what is missing.
        const auto recorded = writeCopiedFlag (settingsFile, true);

        if (TreeCopy (recorded).copy (factoryFolder, userFolder) > 0)
        {
            remember (settingsFile);
            return true;
        }

        if (recorded)
            writeCopiedFlag (settingsFile, false);
    }

    // Only a user without any preset folder gets the fallback set; it is not recorded as copied.
    const auto fallbackFolder = PluginFolders::fallbackFactoryPresetFolder();
    if (!userFolder.isDirectory() && fallbackFolder.isDirectory())
        TreeCopy (false).copy (fallbackFolder, userFolder);

    return false;
}
} // namespace FactoryPresets
