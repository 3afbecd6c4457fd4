#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <set>
#include <vector>

// A label that, when clicked, scans a folder tree and offers it as a popup menu: one
// sub-menu per folder, one item per file matching the wildcard. Choosing an item makes
// it current and shows its name without extension.
class VornelOptionMenuTree : public juce::Label
{
public:
    explicit VornelOptionMenuTree (const juce::String& name);
    ~VornelOptionMenuTree() override;

    void mouseDown (const juce::MouseEvent&) override;

    virtual void setRootFolder (const juce::String& path);
    virtual void setCurrentName (const juce::String& relativePath);
    virtual void selectItem (int itemId);
    virtual void setShowSubFolders (bool show);
    virtual void setWildcard (const juce::String& pattern);
    virtual juce::String getCurrentName() const;
    virtual int getCurrentIndex() const;
    virtual juce::String getItemPath (int position) const;
    virtual juce::String getItemName (int position) const;
    virtual int getNextItemId() const;
    virtual void selectNext();
    virtual void selectPrevious();

    // Bounds of one scan of a preset tree, here and in the factory copy. Links keep working, but
    // a link to a large tree (the whole disk) must not stall the window: far more presets and
    // folders than any user keeps, and deeper nesting.
    static constexpr int maxScannedItems = 10000;
    static constexpr int maxScannedFolders = 1000;
    static constexpr int maxScannedDepth = 16;
    static constexpr int maxScannedEntries = 50000; // files and folders looked at, matching or not

    // The files and folders the last scan looked at, matching or not.
    int getScannedEntries() const noexcept { return scannedEntries_; }

    // What makes a folder the same real folder however it is reached (device and file number
    // where the platform has them, else the path with links resolved), so that a scan lists
    // each real folder once.
    static juce::String folderIdentity (const juce::File& folder);

    // A stored name with either separator written with this platform's separator.
    static juce::String withPlatformSeparators (const juce::String& path);

    // The names that lead from the folder down to the path, "." and ".." resolved by name. False
    // unless the path is the folder itself or lies below it: a sibling whose name only begins
    // with the folder's name is outside, and so is a path whose ".." climbs above the folder on
    // the way. Links are not followed, so a folder the user linked in stays inside.
    static bool partsBelowFolder (const juce::String& folder, const juce::String& path,
                                  juce::StringArray& parts);

    // Whether the file is the folder itself or lies below it, by the rule above: one test for
    // the preset selector and the save browser alike.
    static bool isInsideFolder (const juce::File& folder, const juce::File& file);

    // The file a preset name refers to below the folder, or an empty File when the name leaves
    // it, by the rule of resolveInsideRoot: the one reading of a stored name for loading,
    // stepping, the "*" check, "Save Preset" and its overwrite question.
    static juce::File fileInsideFolder (const juce::File& folder, const juce::String& name);

    // The file of that relative path below the folder, every name in it taken as it is.
    static juce::File childByName (const juce::File& folder, const juce::String& relative);

protected:
    // Shows the root menu and returns the chosen item id (0 or less when dismissed).
    // Tests override this to choose without a display or a modal loop.
    virtual int showPopupMenu (juce::PopupMenu& rootMenu);

    // The click's menu choice; true when an item was chosen (the label may have been
    // deleted by a change listener when this returns false).
    bool chooseFromMenu();

    // Makes the relative path current and shows its name; true when the scan found it.
    bool showCurrentName (const juce::String& relativePath);

    // Rescans the tree; true when the current name was found.
    bool rescanFolder();

    // The file a preset name refers to, or an empty File when the name leaves the root
    // folder. Names come from host projects and preset files, so ".." and absolute paths
    // elsewhere are refused; links the user placed inside the folder are followed. A relative
    // name takes either separator (Windows writes backslashes), every other character as it is:
    // a leading "~", blanks and dots begin or make up names. A full path of this system is
    // refused when a name in it holds a backslash, which a stored name could not keep.
    juce::File resolveInsideRoot (const juce::String& name) const;

    // The name relative to the root folder (an absolute name inside it loses the prefix).
    juce::String relativeToRoot (const juce::String& name) const;

    const juce::String& getRootFolder() const noexcept { return rootFolder_; }

private:
    int buildMenuFromFolder (const juce::File& folder, bool isRoot, int depth);
    static bool isFullPath (const juce::String& path);
    // resolveInsideRoot below the given root folder, a full path with this system's separators.
    static juce::File fileBelow (const juce::String& rootFolder, const juce::String& name);

    std::vector<std::unique_ptr<juce::PopupMenu>> menus_;
    int menuCount_ = 0;
    int nextItemId_ = 1;
    juce::StringArray itemPaths_;
    juce::StringArray itemNames_;
    juce::String rootFolder_;
    juce::String lastChosenName_;
    juce::String currentName_;
    int currentItemId_ = 0;
    juce::String wildcard_{"*"};
    bool showSubFolders_ = true;

    // Scan state: whether the current item was found, the full path of the file the current
    // name loads (empty when it names none), and the real folders already listed (a link back to
    // a parent must not loop).
    bool found_ = false;
    juce::String currentPath_;
    std::set<juce::String> visitedFolders_;
    int scannedEntries_ = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornelOptionMenuTree)
};
