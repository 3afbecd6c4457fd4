#include "editor/presets/VornelOptionMenuTree.h"

#if !JUCE_WINDOWS
#include <sys/stat.h>
#endif

namespace
{
constexpr int standardItemHeight = 20;

int compareNames (const juce::String& a, const juce::String& b)
{
    return a.compareNatural (b, false);
}
} // namespace

VornelOptionMenuTree::VornelOptionMenuTree (const juce::String& name)
    : juce::Label (name, {})
    , rootFolder_ (withPlatformSeparators (
          juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getFullPathName()))
{
    setJustificationType (juce::Justification::centred);
    setColour (juce::Label::textColourId, juce::Colours::white);
    setEditable (false, false);
}

VornelOptionMenuTree::~VornelOptionMenuTree() = default;

juce::String VornelOptionMenuTree::folderIdentity (const juce::File& folder)
{
#if !JUCE_WINDOWS
    struct stat info;

    if (::stat (folder.getFullPathName().toRawUTF8(), &info) == 0)
        return juce::String ((juce::uint64)info.st_dev) + ":" + juce::String ((juce::uint64)info.st_ino);
#endif
    return folder.getLinkedTarget().getFullPathName().toLowerCase();
}

juce::String VornelOptionMenuTree::withPlatformSeparators (const juce::String& path)
{
    const auto separator = juce::File::getSeparatorChar();
    return path.replaceCharacter (separator == '/' ? '\\' : '/', separator);
}

void VornelOptionMenuTree::setRootFolder (const juce::String& path)
{
    auto folder = withPlatformSeparators (path);

    while (folder.length() > 1 && folder.getLastCharacter() == juce::File::getSeparatorChar())
        folder = folder.dropLastCharacters (1);

    rootFolder_ = folder;
}

void VornelOptionMenuTree::setShowSubFolders (bool show)
{
    showSubFolders_ = show;
}

void VornelOptionMenuTree::setWildcard (const juce::String& pattern)
{
    wildcard_ = pattern;
}

juce::String VornelOptionMenuTree::getCurrentName() const
{
    return currentName_;
}

int VornelOptionMenuTree::getCurrentIndex() const
{
    return currentItemId_;
}

juce::String VornelOptionMenuTree::getItemPath (int position) const
{
    return itemPaths_[position];
}

juce::String VornelOptionMenuTree::getItemName (int position) const
{
    return itemNames_[position];
}

int VornelOptionMenuTree::getNextItemId() const
{
    return nextItemId_;
}

//==============================================================================
bool VornelOptionMenuTree::rescanFolder()
{
    found_ = false;
    // The current name is read as loading reads it, so the tick, the shown name and the arrows
    // follow the file that loads ("./A.tvrp" ticks "A.tvrp"); a name leaving the root ticks none.
    const auto current = resolveInsideRoot (currentName_);
    currentPath_ = current == juce::File() ? juce::String() : current.getFullPathName();
    visitedFolders_.clear();
    scannedEntries_ = 0;

    buildMenuFromFolder (juce::File::createFileWithoutCheckingPath (rootFolder_), true, 0);

    visitedFolders_.clear();
    return found_;
}

int VornelOptionMenuTree::buildMenuFromFolder (const juce::File& folder, bool isRoot, int depth)
{
    if (isRoot)
    {
        itemPaths_.clearQuick();
        itemNames_.clearQuick();
        menuCount_ = 0;
        nextItemId_ = 1;
        menus_.clear();
        visitedFolders_.insert (folderIdentity (folder));
    }

    // Names are kept beside the files so that sorting does not rebuild them.
    struct Entry
    {
        juce::File file;
        juce::String name;
    };
    std::vector<Entry> subFolders;
    std::vector<Entry> files;

    // One pass over the folder; hidden entries are listed like any other.
    if (folder.isDirectory())
    {
        // Several patterns may be given, separated as in the framework's file search.
        juce::StringArray patterns;
        patterns.addTokens (wildcard_, ";,", "\"'");
        patterns.trim();
        patterns.removeEmptyStrings();
        const bool ignoreCase = !juce::File::areFileNamesCaseSensitive();

        for (const auto& entry :
             juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        {
            if (scannedEntries_ == maxScannedEntries)
                break;
            ++scannedEntries_;

            const auto& file = entry.getFile();

            // Stored names take a backslash for a separator, as Windows writes them, so a name
            // holding one would load and save another file: such a file or folder is left out.
            if (file.getFileName().containsChar ('\\'))
                continue;

            if (entry.isDirectory())
            {
                if (showSubFolders_)
                    subFolders.push_back ({file, file.getFileName()});
            }
            else
            {
                auto fileName = file.getFileName();

                for (const auto& pattern : patterns)
                {
                    if (fileName.matchesWildcard (pattern, ignoreCase))
                    {
                        files.push_back ({file, std::move (fileName)});
                        break;
                    }
                }
            }
        }
    }

    const auto byName = [] (const Entry& a, const Entry& b) { return compareNames (a.name, b.name) < 0; };
    std::stable_sort (subFolders.begin(), subFolders.end(), byName);
    std::stable_sort (files.begin(), files.end(), byName);

    // Sub-folders first, depth first, so their files take the lower ids. A folder reached
    // a second time (a link back to a parent, or two links to one folder) is skipped, and so
    // is every folder past the scan's bounds.
    std::vector<std::pair<juce::String, int>> subMenus;

    for (const auto& subFolder : subFolders)
    {
        if (depth >= maxScannedDepth || (int)visitedFolders_.size() >= maxScannedFolders)
            break;

        if (!visitedFolders_.insert (folderIdentity (subFolder.file)).second)
            continue;

        subMenus.emplace_back (subFolder.name, buildMenuFromFolder (subFolder.file, false, depth + 1));
    }

    auto menu = std::make_unique<juce::PopupMenu>();

    for (const auto& [title, index] : subMenus)
        menu->addSubMenu (title, *menus_[(size_t)index]);

    for (const auto& [file, fileName] : files)
    {
        if (nextItemId_ > maxScannedItems)
            break;

        const auto& path = file.getFullPathName();
        const bool ticked = currentPath_.isNotEmpty() && path == currentPath_;

        if (ticked)
        {
            found_ = true;
            currentItemId_ = nextItemId_;
        }

        menu->addItem (nextItemId_, fileName, true, ticked);
        itemPaths_.add (path);
        itemNames_.add (file.getFileNameWithoutExtension());
        ++nextItemId_;
    }

    menus_.push_back (std::move (menu));
    return menuCount_++;
}

//==============================================================================
void VornelOptionMenuTree::selectItem (int itemId)
{
    if (itemId < 1 || itemId > nextItemId_ - 1 || itemPaths_.isEmpty())
        return;

    currentItemId_ = itemId;
    currentName_ = relativeToRoot (itemPaths_[itemId - 1]);
    setText (itemNames_[itemId - 1], juce::dontSendNotification);
}

void VornelOptionMenuTree::selectNext()
{
    selectItem (currentItemId_ < nextItemId_ - 1 ? currentItemId_ + 1 : 1);
}

void VornelOptionMenuTree::selectPrevious()
{
    selectItem (currentItemId_ > 1 ? currentItemId_ - 1 : nextItemId_ - 1);
}

bool VornelOptionMenuTree::showCurrentName (const juce::String& relativePath)
{
    currentName_ = withPlatformSeparators (relativePath);

    if (rescanFolder())
    {
        setText (itemNames_[currentItemId_ - 1], juce::dontSendNotification);
        return true;
    }

    setText (juce::File::createFileWithoutCheckingPath (currentName_).getFileNameWithoutExtension(),
             juce::dontSendNotification);
    return false;
}

void VornelOptionMenuTree::setCurrentName (const juce::String& relativePath)
{
    showCurrentName (relativePath);
}

//==============================================================================
int VornelOptionMenuTree::showPopupMenu (juce::PopupMenu& rootMenu)
{
#if JUCE_MODAL_LOOPS_PERMITTED
    // The menu takes the label's look-and-feel, which its editor keeps whatever another
    // instance's editor does to the desktop default.
    rootMenu.setLookAndFeel (&getLookAndFeel());
    return rootMenu.showMenu (
        juce::PopupMenu::Options().withTargetComponent (this).withStandardItemHeight (standardItemHeight));
#else
    juce::ignoreUnused (rootMenu, standardItemHeight);
    return 0;
#endif
}

bool VornelOptionMenuTree::chooseFromMenu()
{
    rescanFolder();

    if (menus_.empty() || menus_.back()->getNumItems() == 0)
        return false;

    // The menu is a copy: a timer running inside the modal loop may rescan.
    auto rootMenu = *menus_.back();
    const auto paths = itemPaths_;
    const auto names = itemNames_;

    juce::Component::SafePointer<VornelOptionMenuTree> safeThis (this);
    const int chosenId = showPopupMenu (rootMenu);

    if (safeThis == nullptr || chosenId <= 0 || chosenId > paths.size())
        return false;

    currentItemId_ = chosenId;
    currentName_ = relativeToRoot (paths[chosenId - 1]);
    const auto chosenName = names[chosenId - 1];

    if (currentName_ != lastChosenName_)
    {
        // Receivers run while the old text still shows and read the choice through
        // getCurrentName.
        callChangeListeners();

        if (safeThis == nullptr)
            return false;

        lastChosenName_ = currentName_;
        setText (chosenName, juce::dontSendNotification);
    }
    else
    {
        // Choosing the last choice again only notifies when the shown text differs (a
        // name marked as modified).
        setText (chosenName, juce::sendNotificationSync);

        if (safeThis == nullptr)
            return false;
    }

    return true;
}

void VornelOptionMenuTree::mouseDown (const juce::MouseEvent&)
{
    chooseFromMenu();
}

//==============================================================================
juce::String VornelOptionMenuTree::relativeToRoot (const juce::String& name) const
{
    const auto path = withPlatformSeparators (name);
    const auto prefix = rootFolder_ + juce::File::getSeparatorString();

    if (rootFolder_.isNotEmpty() && path.startsWith (prefix))
        return path.substring (prefix.length());

    return path;
}

bool VornelOptionMenuTree::partsBelowFolder (const juce::String& folder, const juce::String& path,
                                             juce::StringArray& parts)
{
    parts.clearQuick();
    const auto separator = juce::File::getSeparatorString();
    const auto folderPath = withPlatformSeparators (folder);
    const auto fullPath = withPlatformSeparators (path);

    // Both are full paths from the same root (a leading "~" is not one).
    if (!juce::File::isAbsolutePath (folderPath) || folderPath.startsWithChar ('~') ||
        folderPath.startsWith (separator) != fullPath.startsWith (separator))
        return false;

    const auto names = [&separator] (const juce::String& p)
    {
        auto tokens = juce::StringArray::fromTokens (p, separator, {});
        tokens.removeString (".");
        // Only what lies between two separators is dropped: a name of blanks is a name.
        tokens.removeEmptyStrings (false);
        return tokens;
    };

    const auto folderNames = names (folderPath);
    const auto pathNames = names (fullPath);

    if (folderNames.contains ("..") || pathNames.size() < folderNames.size())
        return false;

    const bool caseSensitive = juce::File::areFileNamesCaseSensitive();

    for (int i = 0; i < folderNames.size(); ++i)
        if (caseSensitive ? pathNames[i] != folderNames[i] : !pathNames[i].equalsIgnoreCase (folderNames[i]))
            return false;

    // Below the folder, ".." may move within it but never above it.
    for (int i = folderNames.size(); i < pathNames.size(); ++i)
    {
        if (pathNames[i] != "..")
            parts.add (pathNames[i]);
        else if (parts.isEmpty())
            return false;
        else
            parts.remove (parts.size() - 1);
    }

    return true;
}

bool VornelOptionMenuTree::isInsideFolder (const juce::File& folder, const juce::File& file)
{
    juce::StringArray parts;
    return partsBelowFolder (folder.getFullPathName(), file.getFullPathName(), parts);
}

bool VornelOptionMenuTree::isFullPath (const juce::String& path)
{
#if JUCE_WINDOWS
    return juce::File::isAbsolutePath (path);
#else
    // The framework also counts a leading "~" (a home folder); here it begins a name.
    return path.startsWithChar ('/');
#endif
}

juce::File VornelOptionMenuTree::fileBelow (const juce::String& rootFolder, const juce::String& name)
{
    if (rootFolder.isEmpty() || !isFullPath (rootFolder))
        return {};

#if !JUCE_WINDOWS
    // A full path of this system comes from a file it names: a backslash there is part of a
    // name, which a stored name could not keep.
    if (name.startsWithChar ('/') && name.containsChar ('\\'))
        return {};
#endif

    const auto separator = juce::File::getSeparatorString();
    auto path = withPlatformSeparators (name);

    if (!isFullPath (path))
        path = rootFolder + separator + path;

    juce::StringArray parts;

    if (!partsBelowFolder (rootFolder, path, parts) || parts.isEmpty())
        return {};

#if JUCE_WINDOWS
    for (const auto& part : parts)
        if (part.containsChar (':'))
            return {}; // a drive-relative path
#endif

    return childByName (juce::File (rootFolder), parts.joinIntoString (separator));
}

juce::File VornelOptionMenuTree::fileInsideFolder (const juce::File& folder, const juce::String& name)
{
    return fileBelow (withPlatformSeparators (folder.getFullPathName()), name);
}

juce::File VornelOptionMenuTree::childByName (const juce::File& folder, const juce::String& relative)
{
    // Joined by hand: the framework's getChildFile reads a leading "~" as a home folder.
    return juce::File (folder.getFullPathName() + juce::File::getSeparatorString() + relative);
}

juce::File VornelOptionMenuTree::resolveInsideRoot (const juce::String& name) const
{
    return fileBelow (rootFolder_, name);
}
