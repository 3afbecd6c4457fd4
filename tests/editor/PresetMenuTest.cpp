#include "editor/TarquelVR5812AudioProcessorEditor.h"
#include "editor/presets/VornelPresetMenu.h"
#include "processor/PatchText.h"
#include "processor/TarquelVR5812AudioProcessor.h"

#include "../FileSnapshot.h"
#include "../processor/DiskFaults.h"
#include "EditorFolderFixture.h"
#include "TemporaryFolder.h"
#include "tests/TimeLimit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <unistd.h>

namespace
{
// A preset menu whose popup returns a scripted choice instead of opening a window.
struct ScriptedPresetMenu : public VornelPresetMenu
{
    ScriptedPresetMenu()
        : VornelPresetMenu ("presetMenu")
    {
    }

    int showPopupMenu (juce::PopupMenu& rootMenu) override
    {
        ++popupsShown;
        shownMenu = rootMenu;
        return choice;
    }

    // Clicks with the given choice (0 dismisses).
    void click (int chosenId)
    {
        choice = chosenId;
        mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, {}, {}, {},
                                     {}, {}, this, this, {}, {}, {}, 1, false));
    }

    int choice = 0;
    int popupsShown = 0;
    juce::PopupMenu shownMenu;
};

// The menu as text: "Folder[...]" for a sub-menu, "name#id" for an item, "+" when ticked.
juce::String describe (const juce::PopupMenu& menu)
{
    juce::StringArray parts;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        if (item.subMenu != nullptr)
            parts.add (item.text + "[" + describe (*item.subMenu) + "]");
        else
            parts.add (item.text + "#" + juce::String (item.itemID) + (item.isTicked ? "+" : ""));
    }

    return parts.joinIntoString (" ");
}

juce::String sep (const char* path)
{
    return VornelOptionMenuTree::withPlatformSeparators (path);
}

struct PresetMenuTest : public ::testing::Test
{
    void SetUp() override
    {
        base = createTemporaryFolder ("PresetMenuTest");
        ASSERT_TRUE (base.isDirectory());
        root = base.getChildFile ("Presets");
        outside = base.getChildFile ("Outside");
        ASSERT_TRUE (root.createDirectory().wasOk());
        ASSERT_TRUE (outside.createDirectory().wasOk());
        menu.setRootFolder (root.getFullPathName());
        menu.setWildcard ("*.tvrp");
    }

    void TearDown() override { base.deleteRecursively (false); }

    void makeFiles (std::initializer_list<const char*> paths)
    {
        for (auto* path : paths)
        {
            const auto file = root.getChildFile (path);

            if (juce::String (path).endsWithChar ('/'))
                ASSERT_TRUE (file.createDirectory().wasOk());
            else
                ASSERT_TRUE (file.create().wasOk());
        }
    }

    void link (const char* linkPath, const juce::File& target)
    {
        ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(),
                              root.getChildFile (linkPath).getFullPathName().toRawUTF8()),
                   0);
    }

    juce::String scannedMenu()
    {
        menu.click (0);
        return describe (menu.shownMenu);
    }

    void setParameter (int index, float value)
    {
        processor.getParameterObject (index)->setValueNotifyingHost (value);
    }
    float parameter (int index) { return processor.getParameterObject (index)->getValue(); }

    // A valid preset file for the current program, with tone at the given value; the
    // processor's tone is set back afterwards.
    void writePreset (const juce::File& file, float tone)
    {
        const auto before = parameter (TarquelVR5812AudioProcessor::toneIndex);
        setParameter (TarquelVR5812AudioProcessor::toneIndex, tone);
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (file.replaceWithText (processor.createPatch (true)->toString()));
        setParameter (TarquelVR5812AudioProcessor::toneIndex, before);
    }

    juce::ScopedJuceInitialiser_GUI gui;
    TarquelVR5812AudioProcessor processor;
    juce::File base, root, outside;
    ScriptedPresetMenu menu;
};
} // namespace

TEST_F (PresetMenuTest, ScanListsSubFoldersFirstInNaturalOrderAndNumbersDepthFirst)
{
    struct Case
    {
        std::initializer_list<const char*> entries;
        const char* menu;
        const char* names; // item names by id
    };
    const Case cases[] = {
        {{"Preset 2.tvrp", "preset 10.tvrp"}, "Preset 2.tvrp#1 preset 10.tvrp#2", "Preset 2|preset 10"},
        {{"A/A1/p.tvrp", "A/q.tvrp", "B/r.tvrp", "s.tvrp"},
         "A[A1[p.tvrp#1] q.tvrp#2] B[r.tvrp#3] s.tvrp#4",
         "p|q|r|s"},
        {{"y.tvrp", "x.tvrp", "Clean/b.tvrp", "Clean/a.tvrp"},
         "Clean[a.tvrp#1 b.tvrp#2] x.tvrp#3 y.tvrp#4",
         "a|b|x|y"},
        // An empty folder keeps its sub-menu; a folder named like a preset is never an item.
        {{"Empty/", "Folder.tvrp/inner.tvrp", "z.tvrp"},
         "Empty[] Folder.tvrp[inner.tvrp#1] z.tvrp#2",
         "inner|z"},
        // Hidden entries are listed; other extensions are not.
        {{".hidden/h.tvrp", ".h.tvrp", "notes.txt", "b.TVRP2", "a.tvrp"},
         ".hidden[h.tvrp#1] .h.tvrp#2 a.tvrp#3",
         "h|.h|a"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.menu);
        ASSERT_TRUE (root.deleteRecursively() && root.createDirectory().wasOk());
        makeFiles (c.entries);

        EXPECT_EQ (scannedMenu(), c.menu);

        juce::StringArray names;
        for (int position = 0; position < menu.getNextItemId() - 1; ++position)
        {
            names.add (menu.getItemName (position));
            EXPECT_TRUE (juce::File (menu.getItemPath (position)).existsAsFile());
        }
        EXPECT_EQ (names.joinIntoString ("|"), c.names);
        EXPECT_EQ (menu.getItemPath (menu.getNextItemId() - 1), "");
        EXPECT_EQ (menu.getItemName (-1), "");
    }

    menu.setShowSubFolders (false);
    EXPECT_EQ (scannedMenu(), ".h.tvrp#1 a.tvrp#2");
}

TEST_F (PresetMenuTest, StepsThroughSubFoldersInScanOrderAndWrapsAround)
{
    makeFiles ({"Clean/a.tvrp", "Clean/b.tvrp", "x.tvrp", "y.tvrp"});

    struct Case
    {
        const char* start; // nullptr: no current item
        bool forward;
        const char* expectedName;
        int expectedId;
    };
    const Case cases[] = {
        {"y.tvrp", true, "Clean/a.tvrp", 1},       {"Clean/a.tvrp", false, "y.tvrp", 4},
        {"Clean/a.tvrp", true, "Clean/b.tvrp", 2}, {"Clean/b.tvrp", true, "x.tvrp", 3},
        {nullptr, true, "Clean/a.tvrp", 1},        {nullptr, false, "y.tvrp", 4},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.start != nullptr ? c.start : "(none)") +
                      (c.forward ? " next" : " previous"));
        ScriptedPresetMenu fresh;
        fresh.setRootFolder (root.getFullPathName());
        fresh.setWildcard ("*.tvrp");
        fresh.setCurrentName (c.start != nullptr ? c.start : "");
        fresh.markModified();

        c.forward ? fresh.selectNext() : fresh.selectPrevious();

        EXPECT_EQ (fresh.getCurrentName(), sep (c.expectedName));
        EXPECT_EQ (fresh.getCurrentIndex(), c.expectedId);
        EXPECT_EQ (
            fresh.getText(),
            juce::File::createFileWithoutCheckingPath (sep (c.expectedName)).getFileNameWithoutExtension());
        EXPECT_FALSE (fresh.isModified());
    }

    // After a name that is not found, stepping continues from the item current before.
    menu.setCurrentName ("x.tvrp");
    menu.setCurrentName ("Gone.tvrp");
    EXPECT_EQ (menu.getText(), "Gone*");
    menu.selectNext();
    EXPECT_EQ (menu.getCurrentName(), "y.tvrp");
    EXPECT_EQ (menu.getText(), "y");

    // Out-of-range ids change nothing.
    menu.selectItem (0);
    menu.selectItem (5);
    EXPECT_EQ (menu.getCurrentIndex(), 4);
}

TEST_F (PresetMenuTest, NamesWithEitherSeparatorTickTheSameItemAndShowWithoutExtension)
{
    makeFiles ({"Clean/a.tvrp", "Crunch.tvrp"});

    for (const auto* name : {"Clean/a.tvrp", "Clean\\a.tvrp"})
    {
        SCOPED_TRACE (name);
        menu.setCurrentName (name);
        EXPECT_EQ (menu.getCurrentName(), sep ("Clean/a.tvrp"));
        EXPECT_EQ (menu.getCurrentIndex(), 1);
        EXPECT_EQ (menu.getText(), "a");
        EXPECT_FALSE (menu.isModified());
        EXPECT_EQ (scannedMenu(), "Clean[a.tvrp#1+] Crunch.tvrp#2");
    }

    menu.setCurrentName ("Crunch.tvrp");
    EXPECT_EQ (menu.getText(), "Crunch");
    EXPECT_EQ (scannedMenu(), "Clean[a.tvrp#1] Crunch.tvrp#2+");
}

// A stored name is read as loading reads it: one that climbs and comes back, or names the folder
// in full, ticks the file it loads, shows its name unmarked, and the arrows step from that item.
TEST_F (PresetMenuTest, StoredNamesTickTheFileTheyLoad)
{
    makeFiles ({"Sub/b.tvrp", "A.tvrp", "Z.tvrp"});
    const auto full = root.getFullPathName();

    const juce::String names[] = {
        "./A.tvrp", "Sub/../A.tvrp", "Sub\\..\\A.tvrp", ".//A.tvrp", "Sub/./../A.tvrp", full + "/A.tvrp",
    };

    for (const auto& name : names)
    {
        SCOPED_TRACE (name);
        ScriptedPresetMenu fresh;
        fresh.setRootFolder (full);
        fresh.setWildcard ("*.tvrp");
        fresh.setCurrentName (name);
        EXPECT_EQ (fresh.getText(), "A");
        EXPECT_FALSE (fresh.isModified());
        EXPECT_EQ (fresh.getCurrentIndex(), 2);
        fresh.click (0);
        EXPECT_EQ (describe (fresh.shownMenu), "Sub[b.tvrp#1] A.tvrp#2+ Z.tvrp#3");

        fresh.selectNext();
        EXPECT_EQ (fresh.getCurrentName(), "Z.tvrp");
        fresh.setCurrentName (name);
        fresh.selectPrevious();
        EXPECT_EQ (fresh.getCurrentName(), sep ("Sub/b.tvrp"));
    }
}

TEST_F (PresetMenuTest, UnknownNameIsMarkedOnceAndAFoundNameClearsTheMarker)
{
    makeFiles ({"a.tvrp"});

    menu.setCurrentName ("Sub/Missing.tvrp");
    EXPECT_EQ (menu.getText(), "Missing*");
    EXPECT_TRUE (menu.isModified());

    menu.markModified();
    EXPECT_EQ (menu.getText(), "Missing*");

    menu.setCurrentName ("a.tvrp");
    EXPECT_EQ (menu.getText(), "a");
    EXPECT_FALSE (menu.isModified());

    menu.markModified();
    menu.markModified();
    EXPECT_EQ (menu.getText(), "a*");
}

TEST_F (PresetMenuTest, MenuChoiceNotifiesOnlyForANewChoiceOrAChangedText)
{
    makeFiles ({"a.tvrp", "b.tvrp"});

    struct Notification
    {
        juce::String textShown, currentName;
    };
    std::vector<Notification> notifications;
    int listenerCalls = 0;

    struct CountingListener : juce::Label::Listener
    {
        explicit CountingListener (int& c)
            : count (c)
        {
        }
        void labelTextChanged (juce::Label*) override { ++count; }
        int& count;
    } listener (listenerCalls);

    menu.addListener (&listener);
    menu.onTextChange = [&] { notifications.push_back ({menu.getText(), menu.getCurrentName()}); };

    struct Step
    {
        const char* action; // "choose", "mark", "next"
        int id;
        int expectedNotifications;
        const char* textAtNotification;
        const char* textAfter;
    };
    const Step steps[] = {
        {"choose", 1, 1, "", "a"},      // first choice: notified before the text changes
        {"choose", 1, 0, nullptr, "a"}, // the same item, unmarked: nothing
        {"mark", 0, 0, nullptr, "a*"},
        {"choose", 1, 1, "a", "a"}, // the same item while marked: the text changes
        {"next", 0, 0, nullptr, "b"},
        {"choose", 1, 1, "a", "a"},     // the same item after stepping away
        {"choose", 2, 1, "a", "b"},     // another item: notified while the old text shows
        {"choose", 0, 0, nullptr, "b"}, // dismissed
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (juce::String (step.action) + " " + juce::String (step.id));
        notifications.clear();
        listenerCalls = 0;
        const juce::String action (step.action);

        if (action == "choose")
            menu.click (step.id);
        else if (action == "mark")
            menu.markModified();
        else
            menu.selectNext();

        ASSERT_EQ ((int)notifications.size(), step.expectedNotifications);
        EXPECT_EQ (listenerCalls, step.expectedNotifications);

        if (step.textAtNotification != nullptr)
        {
            EXPECT_EQ (notifications[0].textShown, step.textAtNotification);
            EXPECT_EQ (notifications[0].currentName, juce::String (step.id == 1 ? "a.tvrp" : "b.tvrp"));
        }

        EXPECT_EQ (menu.getText(), step.textAfter);

        if (action == "choose" && step.id > 0)
        {
            EXPECT_FALSE (menu.isModified());
        }
    }

    menu.removeListener (&listener);
}

TEST_F (PresetMenuTest, MenuChoiceSurvivesAReceiverThatDeletesTheMenu)
{
    makeFiles ({"a.tvrp"});
    auto owned = std::make_unique<ScriptedPresetMenu>();
    owned->setRootFolder (root.getFullPathName());
    owned->onTextChange = [&] { owned.reset(); };

    owned->click (1);
    EXPECT_EQ (owned, nullptr);
}

TEST_F (PresetMenuTest, EmptyOrMissingRootShowsNothingAndChangesNothing)
{
    for (const auto& folder : {root, base.getChildFile ("Missing")})
    {
        SCOPED_TRACE (folder.getFullPathName());
        menu.setRootFolder (folder.getFullPathName());
        menu.popupsShown = 0;
        const auto nameBefore = menu.getCurrentName();
        menu.click (1);
        EXPECT_EQ (menu.popupsShown, 0);
        EXPECT_EQ (menu.getCurrentName(), nameBefore);

        menu.selectNext();
        menu.selectPrevious();
        EXPECT_EQ (menu.getCurrentIndex(), 0);

        menu.setCurrentName ("Lead.tvrp");
        EXPECT_EQ (menu.getText(), "Lead*");
    }
}

TEST_F (PresetMenuTest, SaveWritesThePresetTextAndMakesItCurrent)
{
    setParameter (TarquelVR5812AudioProcessor::toneIndex, 0.25f);

    // A new sub-folder is created and listed by the next scan; an absolute name inside
    // the folder is stored relative to it.
    EXPECT_TRUE (menu.savePreset (&processor, "New/Deep/Mine.tvrp", safefile::Existing::replace));
    EXPECT_TRUE (menu.savePreset (&processor, root.getChildFile ("Top.tvrp").getFullPathName(),
                                  safefile::Existing::replace));
    const auto saved = root.getChildFile ("New/Deep/Mine.tvrp");
    ASSERT_TRUE (saved.existsAsFile());
    EXPECT_EQ (menu.getCurrentName(), "Top.tvrp");
    EXPECT_EQ (scannedMenu(), "New[Deep[Mine.tvrp#1]] Top.tvrp#2+");

    EXPECT_TRUE (menu.savePreset (&processor, "New/Deep/Mine.tvrp", safefile::Existing::replace));
    EXPECT_EQ (menu.getCurrentName(), sep ("New/Deep/Mine.tvrp"));
    EXPECT_EQ (menu.getText(), "Mine");
    EXPECT_FALSE (menu.isModified());

    // The preset text form: declaration, blank line, CRLF line ends only.
    const auto text = saved.loadFileAsString();
    EXPECT_TRUE (text.startsWith (
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<vornelPatch version=\"1.0\">\r\n"))
        << text;
    EXPECT_TRUE (text.endsWith ("</vornelPatch>\r\n"));
    EXPECT_EQ (text.length() - text.removeCharacters ("\r").length(),
               text.length() - text.removeCharacters ("\n").length());
    EXPECT_EQ (base.findChildFiles (juce::File::findFiles, true, "*.tmp").size(), 0);

    // Loading it back restores the saved value.
    setParameter (TarquelVR5812AudioProcessor::toneIndex, 0.75f);
    EXPECT_EQ (menu.loadPreset (&processor, sep ("New/Deep/Mine.tvrp")), 1);
    EXPECT_FLOAT_EQ (parameter (TarquelVR5812AudioProcessor::toneIndex), 0.25f);
    EXPECT_EQ (menu.loadPreset (&processor, "New\\Deep\\Mine.tvrp"), 1);
    EXPECT_EQ (menu.loadPreset (nullptr, "New/Deep/Mine.tvrp"), 0);
    EXPECT_EQ (menu.loadPreset (&processor, "New/Deep/Missing.tvrp"), 0);
    EXPECT_EQ (menu.loadPreset (&processor, "New"), 0);
    EXPECT_EQ (menu.getText(), "Mine"); // loading leaves the label alone
}

TEST_F (PresetMenuTest, FailedSaveLeavesTheShownNameItsMarkerAndEveryFileAsTheyWere)
{
    writePreset (root.getChildFile ("Lead.tvrp"), 0.25f);
    writePreset (root.getChildFile ("Rock/Lead.tvrp"), 0.25f);
    makeFiles ({"Blocker.tvrp", "Odd.tvrp/"});
    ASSERT_TRUE (outside.getChildFile ("Evil.tvrp").replaceWithText ("outside"));
    menu.setCurrentName ("Lead.tvrp");
    setParameter (TarquelVR5812AudioProcessor::toneIndex, 0.75f);
    menu.checkModified (&processor);
    ASSERT_EQ (menu.getText(), "Lead*");
    const auto before = snapshotFiles (base);

    struct Case
    {
        juce::String name;
        bool diskTakesPart; // the disk takes only the first 100 bytes of a write
    };
    const Case cases[] = {
        {"Blocker.tvrp/Mine.tvrp", false}, // the folder it should go into is a file
        {"Odd.tvrp", false},               // a folder of that name
        {"../Outside/Evil.tvrp", false},   // outside the preset folder
        {"Lead.tvrp", true},               // over the preset, with a short write
        {"New/Deep/Fresh.tvrp", true},     // a new preset in new folders, with a short write
        // A file the save browser names, whose name holds a backslash: no stored name could keep
        // it, and "Rock/Lead.tvrp" is another file.
        {root.getFullPathName() + "/Rock\\Lead.tvrp", false},
        {root.getFullPathName() + "/Ro\\ck/Lead.tvrp", false},
    };

    for (const auto& c : cases)
    {
        bool saved = true;
        {
            std::optional<ScopedFileSizeLimit> limit;
            if (c.diskTakesPart)
                limit.emplace (100);
            saved = menu.savePreset (&processor, c.name, safefile::Existing::replace);
        }

        EXPECT_FALSE (saved) << c.name;
        EXPECT_EQ (menu.getCurrentName(), "Lead.tvrp") << c.name;
        EXPECT_EQ (menu.getText(), "Lead*") << c.name;
        EXPECT_TRUE (menu.isModified()) << c.name;
        EXPECT_EQ (snapshotFiles (base), before) << c.name;
    }

    EXPECT_FALSE (menu.savePreset (nullptr, "Other.tvrp", safefile::Existing::replace));
    EXPECT_EQ (snapshotFiles (base), before);
    EXPECT_EQ (menu.loadPreset (&processor, root.getFullPathName() + "/Rock\\Lead.tvrp"), 0);
}

TEST_F (PresetMenuTest, AModifiedNameShowsItsMarkerHoweverLongTheNameIs)
{
    // The selector's place and colours in the editor.
    const auto place = [] (juce::Label& label)
    {
        label.setBounds (0, 0, 192, 26);
        label.setJustificationType (juce::Justification::centred);
        label.setColour (juce::Label::textColourId, juce::Colours::black);
    };
    const auto pixels = [] (juce::Component& c) { return c.createComponentSnapshot (c.getLocalBounds()); };
    const auto same = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };
    // What the framework's label shows for a text.
    const auto framework = [&] (const juce::String& text)
    {
        juce::Label label ("reference", text);
        place (label);
        return pixels (label);
    };

    place (menu);

    struct Case
    {
        const char* name;
        bool fits; // whole, or squeezed, with its marker
    };
    const Case cases[] = {
        {"Lead", true},
        {"Crunchy Lead Rhythm Tone 2", true},
        {"A preset name far too long for the label whatever it is squeezed to", false},
    };

    for (const auto& c : cases)
    {
        const juce::String name (c.name);
        menu.setText (name, juce::dontSendNotification);
        menu.setModified (false);
        const auto plain = pixels (menu);
        menu.markModified();
        ASSERT_EQ (menu.getText(), name + "*");
        const auto marked = pixels (menu);

        EXPECT_FALSE (same (marked, plain)) << c.name << ": the marker shows";
        EXPECT_TRUE (same (plain, framework (name))) << c.name;

        // A name that fits is drawn as any label draws it; one that does not would lose its
        // marker there, and is shortened here instead.
        EXPECT_EQ (same (marked, framework (name + "*")), c.fits) << c.name;
        EXPECT_EQ (same (framework (name + "*"), framework (name)), !c.fits) << c.name;
    }
}

TEST_F (PresetMenuTest, CheckModifiedMarksOnlyARealDifferenceAndNeverClears)
{
    writePreset (root.getChildFile ("Lead.tvrp"), parameter (TarquelVR5812AudioProcessor::toneIndex));
    root.getChildFile ("Broken.tvrp").replaceWithText ("<vornelPatch><Properties");
    menu.setCurrentName ("Lead.tvrp");

    menu.checkModified (&processor);
    EXPECT_FALSE (menu.isModified());

    setParameter (TarquelVR5812AudioProcessor::toneIndex, 0.9f);
    menu.checkModified (nullptr);
    EXPECT_FALSE (menu.isModified());
    menu.checkModified (&processor);
    EXPECT_TRUE (menu.isModified());
    EXPECT_EQ (menu.getText(), "Lead*");

    setParameter (TarquelVR5812AudioProcessor::toneIndex, 0.5f);
    menu.checkModified (&processor);
    EXPECT_EQ (menu.getText(), "Lead*");

    // An unreadable or missing file shows no difference.
    for (const auto* name : {"Broken.tvrp", "Missing.tvrp"})
    {
        SCOPED_TRACE (name);
        menu.setCurrentName ("Lead.tvrp");
        menu.setCurrentName (name);
        menu.setModified (false);
        menu.checkModified (&processor);
        EXPECT_FALSE (menu.isModified());
    }
}

TEST_F (PresetMenuTest, NamesThatLeaveThePresetFolderAreNeverOpenedOrWritten)
{
    const auto outsidePreset = outside.getChildFile ("Evil.tvrp");
    const auto besidePreset = base.getChildFile ("Evil.tvrp");
    writePreset (outsidePreset, 0.9f);
    writePreset (besidePreset, 0.9f);
    writePreset (root.getChildFile ("Clean/Inside.tvrp"), 0.9f);
    const auto outsideText = outsidePreset.loadFileAsString();
    const auto rootPath = root.getFullPathName();

    const juce::String escapes[] = {
        outsidePreset.getFullPathName(),
        "../Evil.tvrp",
        "..\\Evil.tvrp",
        "../Outside/Evil.tvrp",
        "Clean/../../Evil.tvrp",
        "Clean\\..\\..\\Outside\\Evil.tvrp",
        "Clean/..\\../Outside/Evil.tvrp",
        rootPath + "/../Outside/Evil.tvrp",
        rootPath + "\\..\\Evil.tvrp",
        rootPath + " old/Evil.tvrp",
        "",
        ".",
    };

    const auto tone = parameter (TarquelVR5812AudioProcessor::toneIndex);

    for (const auto& name : escapes)
    {
        SCOPED_TRACE (name);
        EXPECT_EQ (menu.loadPreset (&processor, name), 0);
        EXPECT_FLOAT_EQ (parameter (TarquelVR5812AudioProcessor::toneIndex), tone);

        menu.setCurrentName (name);
        menu.setModified (false);
        menu.checkModified (&processor);
        EXPECT_FALSE (menu.isModified());

        EXPECT_FALSE (menu.savePreset (&processor, name, safefile::Existing::replace));
        EXPECT_EQ (outsidePreset.loadFileAsString(), outsideText);
    }

    // A "~" inside the folder, a stored name's first included, is a folder name, not the home
    // folder.
    const juce::String home (getenv ("HOME"));
    setenv ("HOME", outside.getFullPathName().toRawUTF8(), 1);
    EXPECT_TRUE (menu.savePreset (&processor, rootPath + "/~/Evil.tvrp", safefile::Existing::replace));
    EXPECT_TRUE (menu.savePreset (&processor, "Clean/../~/Evil.tvrp", safefile::Existing::replace));
    EXPECT_TRUE (menu.savePreset (&processor, "~/Evil.tvrp", safefile::Existing::replace));
    setenv ("HOME", home.toRawUTF8(), 1);
    const juce::File tildeFolder (rootPath + "/~");
    EXPECT_TRUE (tildeFolder.getChildFile ("Evil.tvrp").existsAsFile());
    EXPECT_EQ (outsidePreset.loadFileAsString(), outsideText);
    EXPECT_TRUE (tildeFolder.deleteRecursively());

    EXPECT_EQ (outside.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_EQ (base.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 3);
    EXPECT_EQ (root.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    // Climbing that stays inside the folder is fine.
    for (const auto* name : {"Clean/../Clean/Inside.tvrp", "./Clean//Inside.tvrp"})
    {
        SCOPED_TRACE (name);
        setParameter (TarquelVR5812AudioProcessor::toneIndex, tone);
        EXPECT_EQ (menu.loadPreset (&processor, name), 1);
        EXPECT_FLOAT_EQ (parameter (TarquelVR5812AudioProcessor::toneIndex), 0.9f);
    }

    EXPECT_TRUE (menu.savePreset (&processor, "Clean/../Clean/Again.tvrp", safefile::Existing::replace));
    EXPECT_EQ (menu.getCurrentName(), sep ("Clean/Again.tvrp"));
    EXPECT_FALSE (menu.isModified());
}

TEST_F (PresetMenuTest, LinkedFoldersWorkAndLinkLoopsAreListedOnce)
{
    const auto linked = outside.getChildFile ("Shared");
    writePreset (linked.getChildFile ("L.tvrp"), 0.9f);
    makeFiles ({"Clean/a.tvrp", "z.tvrp"});
    link ("Mine", linked);
    link ("Clean/Back", root); // loops to the root
    link ("Clean/Self", root.getChildFile ("Clean"));
    link ("Twice", linked); // the same real folder again

    EXPECT_EQ (scannedMenu(), "Clean[a.tvrp#1] Mine[L.tvrp#2] z.tvrp#3");

    menu.setCurrentName ("Mine/L.tvrp");
    EXPECT_EQ (menu.getCurrentIndex(), 2);
    EXPECT_EQ (menu.loadPreset (&processor, "Mine/L.tvrp"), 1);
    EXPECT_TRUE (menu.savePreset (&processor, "Mine/New.tvrp", safefile::Existing::replace));
    EXPECT_TRUE (linked.getChildFile ("New.tvrp").existsAsFile());
    EXPECT_EQ (menu.getText(), "New");
}

// A scan lists at most 10,000 presets, 1,000 folders (the root counted) and 16 levels below the
// root, and looks at no more than 50,000 entries, so a folder link to the whole disk stays quick;
// each real folder is still listed once.
TEST_F (PresetMenuTest, ScansAreBoundedInPresetsFoldersAndDepth)
{
    struct Case
    {
        const char* what;
        std::function<void()> make;
        int items;
    };
    const Case cases[] = {
        {"a chain of 20 nested folders with a preset in each",
         [this]
         {
             auto folder = root;
             for (int level = 1; level <= 20; ++level)
             {
                 folder = folder.getChildFile ("d" + juce::String (level));
                 ASSERT_TRUE (folder.getChildFile ("p.tvrp").create().wasOk());
             }
         },
         16},
        {"1,005 folders with a preset in each",
         [this]
         {
             for (int i = 0; i < 1005; ++i)
                 ASSERT_TRUE (root.getChildFile ("f" + juce::String (i) + "/p.tvrp").create().wasOk());
         },
         999},
        {"10,005 presets in one folder",
         [this]
         {
             for (int i = 0; i < 10005; ++i)
                 ASSERT_TRUE (root.getChildFile ("p" + juce::String (i) + ".tvrp").create().wasOk());
         },
         10000},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (root.deleteRecursively() && root.createDirectory().wasOk());
        c.make();
        scannedMenu();
        EXPECT_EQ (menu.getNextItemId() - 1, c.items);
    }

    // More entries than a scan looks at, none of them presets: it stops at that bound.
    ASSERT_TRUE (root.deleteRecursively() && root.createDirectory().wasOk());
    makeFiles ({"notes.txt"});
    for (int i = 0; i < VornelOptionMenuTree::maxScannedEntries + 5; ++i)
        ASSERT_NO_FATAL_FAILURE (
            link (("n" + juce::String (i) + ".txt").toRawUTF8(), root.getChildFile ("notes.txt")));
    scannedMenu();
    EXPECT_EQ (menu.getScannedEntries(), VornelOptionMenuTree::maxScannedEntries);
    EXPECT_EQ (menu.getNextItemId(), 1);

    // A link to the whole disk: bounded however large the disk, and the root's own presets are
    // still listed.
    ASSERT_TRUE (root.deleteRecursively() && root.createDirectory().wasOk());
    makeFiles ({"a.tvrp"});
    link ("Everything", juce::File ("/"));
    {
        const TimeLimit limit (std::chrono::seconds (20), "a scan through a link to /");
        scannedMenu();
    }
    EXPECT_LE (menu.getScannedEntries(), VornelOptionMenuTree::maxScannedEntries);
    EXPECT_LE (menu.getNextItemId() - 1, 10000);
    EXPECT_EQ (menu.getItemName (menu.getNextItemId() - 2), "a");
    ::unlink (root.getChildFile ("Everything").getFullPathName().toRawUTF8());
}

// A menu choice that does not load (the editor then keeps the previous name) leaves the old name
// and its marker showing, while the chosen preset stays current for the next step.
TEST_F (PresetMenuTest, AChoiceThatDoesNotLoadKeepsTheShownName)
{
    writePreset (root.getChildFile ("a.tvrp"), 0.3f);
    makeFiles ({"b.tvrp"});
    writePreset (root.getChildFile ("c.tvrp"), 0.7f);
    int failures = 0;
    menu.onTextChange = [this, &failures]
    {
        if (menu.loadPreset (&processor, menu.getCurrentName()) == patchNotRecognised)
        {
            ++failures;
            menu.keepPreviousName();
        }
    };

    menu.setCurrentName ("a.tvrp");
    menu.markModified();

    for (int attempt = 1; attempt <= 2; ++attempt)
    {
        menu.click (2);
        EXPECT_EQ (failures, attempt) << "choosing it again tries again";
        EXPECT_EQ (menu.getText(), "a*");
        EXPECT_TRUE (menu.isModified());
        EXPECT_EQ (menu.getCurrentIndex(), 2);
    }

    menu.selectNext();
    EXPECT_EQ (menu.getCurrentName(), "c.tvrp");
    EXPECT_EQ (menu.loadPreset (&processor, menu.getCurrentName()), patchLoaded);
    EXPECT_EQ (menu.getText(), "c");
}

//==============================================================================
namespace
{
// Preset names that a file name or the framework's reading of a path could turn into another
// file: folders of blanks only, blanks at either end, names of dots, a leading "~" (the
// framework's home folder, "~root" another user's), a drive-like name, and backslashes inside a
// name, which stored names take as separators. Relative to the preset folder, "/" between names.
struct TrickyName
{
    const char* name;
    // Left out of the menu: a name holding a backslash, which a stored name cannot keep, and a
    // folder named with dots only, which the framework's folder listing never shows.
    bool listed;
};
const TrickyName trickyNames[] = {
    {"P.tvrp", true},          {"A/P.tvrp", true},         {"A/ /P.tvrp", true},
    {"A/  /P.tvrp", true},     {" /P.tvrp", true},         {"\t/P.tvrp", true},
    {"Lead.tvrp", true},       {" Lead.tvrp", true},       {"Lead .tvrp", true},
    {"~Lead.tvrp", true},      {"~Rock/Lead.tvrp", true},  {"~/Lead.tvrp", true},
    {"~root/Lead.tvrp", true}, {"~.tvrp", true},           {"Rock/Lead.tvrp", true},
    {"..tvrp", true},          {"...tvrp", true},          {".../P.tvrp", false},
    {". /P.tvrp", true},       {" ../P.tvrp", true},       {"..a/P.tvrp", true},
    {"C:/P.tvrp", true},       {"Rock\\Lead.tvrp", false}, {"Ro\\ck/Lead.tvrp", false},
    {"A\\ \\P.tvrp", false},   {"..\\Out.tvrp", false},    {"Rock\\..\\P.tvrp", false},
};

// The file a name given with "/" names below the folder, joined by hand: the framework would
// read a leading "~" as a home folder.
juce::File below (const juce::File& folder, const juce::String& relative)
{
    return juce::File (folder.getFullPathName() + "/" + relative);
}

// A distinct tone for each tricky name, written into its file.
float toneOfName (int index)
{
    return 0.02f + 0.03f * (float)index;
}

// The tone a preset file holds, read by a processor of its own.
float toneInFile (const juce::File& file)
{
    TarquelVR5812AudioProcessor reader;
    const auto document = patchtext::parseDocumentFile (file);
    if (document == nullptr || reader.loadPatch (document.get(), true) != patchLoaded)
        return -1.0f;
    return reader.getParameterObject (TarquelVR5812AudioProcessor::toneIndex)->getValue();
}

// The entries that differ between two snapshots, by full path.
juce::StringArray changedEntries (const std::map<juce::String, juce::String>& before,
                                  const std::map<juce::String, juce::String>& after)
{
    juce::StringArray changed;
    for (const auto& [path, description] : before)
        if (const auto found = after.find (path); found == after.end() || found->second != description)
            changed.add (path);
    for (const auto& [path, description] : after)
        if (before.count (path) == 0)
            changed.add (path);
    return changed;
}
} // namespace

// Chosen from the menu, every listed preset loads its own file, and the "*" check compares with
// that file; a name that cannot be stored is not listed at all.
TEST_F (PresetMenuTest, EveryListedNameLoadsItsOwnFile)
{
    std::map<juce::String, float> tones; // by listed name
    for (int i = 0; i < (int)std::size (trickyNames); ++i)
    {
        writePreset (below (root, trickyNames[i].name), toneOfName (i));
        if (trickyNames[i].listed)
            tones[trickyNames[i].name] = toneOfName (i);
    }

    menu.onTextChange = [this]
    { EXPECT_EQ (menu.loadPreset (&processor, menu.getCurrentName()), patchLoaded); };
    scannedMenu();
    EXPECT_EQ (menu.getNextItemId() - 1, (int)tones.size()) << describe (menu.shownMenu);

    std::set<juce::String> chosen;
    for (int id = 1; id < menu.getNextItemId(); ++id)
    {
        setParameter (TarquelVR5812AudioProcessor::toneIndex, 0.99f);
        menu.click (id);
        const auto name = menu.getCurrentName();
        SCOPED_TRACE (name);
        if (tones.count (name) == 0)
        {
            ADD_FAILURE() << "a name that cannot be stored is listed";
            continue;
        }
        EXPECT_TRUE (chosen.insert (name).second);
        EXPECT_FLOAT_EQ (parameter (TarquelVR5812AudioProcessor::toneIndex), tones[name]);
        EXPECT_EQ (menu.getText(), below (root, name).getFileNameWithoutExtension());

        menu.checkModified (&processor);
        EXPECT_FALSE (menu.isModified());

        // The name as a host project gives it back ticks the same item.
        menu.setCurrentName (name);
        EXPECT_EQ (menu.getCurrentIndex(), id);
        EXPECT_FALSE (menu.isModified());
    }
}

//==============================================================================
namespace
{
// The whole editor over a temporary home: the preset arrows, the file menu's "Save Preset" with
// its overwrite question, and the host's state.
class PresetNamesInEditorTest : public EditorFolderFixture
{
};
} // namespace

// Stepped to with the arrows, every listed preset loads its own file, shows unmarked, and a
// confirmed "Save Preset" writes exactly that file and nothing else in the home folder; the name
// comes back from the host's state as it was stored.
TEST_F (PresetNamesInEditorTest, EveryListedPresetLoadsAndSavesItsOwnFileOnly)
{
    using Processor = TarquelVR5812AudioProcessor;
    Processor processor;
    const auto folder = PluginFolders::userPresetFolder();
    const auto tone = [&processor]
    { return processor.getParameterObject (Processor::toneIndex)->getValue(); };
    const auto setTone = [&processor] (float value)
    { processor.getParameterObject (Processor::toneIndex)->setValueNotifyingHost (value); };

    std::map<juce::String, float> tones; // by listed name
    for (int i = 0; i < (int)std::size (trickyNames); ++i)
    {
        setTone (toneOfName (i));
        const auto file = below (folder, trickyNames[i].name);
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (
            patchtext::writePresetFile (*processor.createPatch (true), file, safefile::Existing::replace))
            << trickyNames[i].name;
        if (trickyNames[i].listed)
            tones[trickyNames[i].name] = toneOfName (i);
    }
    // Where a leading "~" would lead instead.
    ASSERT_TRUE (writeText (root_.getChildFile ("Lead.tvrp"), "the home folder's"));

    std::unique_ptr<juce::AudioProcessorEditor> owned (processor.createEditorIfNeeded());
    auto& editor = dynamic_cast<TarquelVR5812AudioProcessorEditor&> (*owned);
    editor.stopTimer();
    auto& menu = child<VornelPresetMenu> (editor, "presetMenu_");
    auto& overwrite = child<VornelOverwriteComponent> (editor, "overwritePresetComponent_");
    auto& alert = child (editor, "alert_");
    EXPECT_EQ (menu.getNextItemId() - 1, (int)tones.size());

    std::set<juce::String> stepped;
    for (int step = 0; step < menu.getNextItemId() - 1; ++step)
    {
        setTone (0.99f);
        child<juce::Button> (editor, "presetIncButton_").onClick();
        const auto name = processor.getCurrentPresetName();
        SCOPED_TRACE (name);
        if (alert.isVisible() || tones.count (name) == 0)
        {
            ADD_FAILURE() << "not loaded or not to be listed: " << panelMessage (alert);
            alert.setVisible (false);
            continue;
        }
        EXPECT_TRUE (stepped.insert (name).second);
        EXPECT_FLOAT_EQ (tone(), tones[name]);

        editor.timerCallback();
        EXPECT_FALSE (menu.isModified());
        EXPECT_EQ (menu.getText(), below (folder, name).getFileNameWithoutExtension());

        // Saved over with a new tone: that file changes, and nothing else below the home folder.
        const auto saved = 0.97f - 0.01f * (float)step;
        setTone (saved);
        const auto before = snapshotFiles (root_);
        editor.handleFileMenu (1);
        if (!overwrite.isVisible())
        {
            ADD_FAILURE() << "Save Preset did not ask to overwrite the preset";
            child (editor, "savePresetBrowser_").setVisible (false);
            continue;
        }
        EXPECT_EQ (overwrite.getPresetFile().getFullPathName(), below (folder, name).getFullPathName());
        overwrite.okPressed();
        EXPECT_FALSE (overwrite.isVisible());
        EXPECT_EQ (changedEntries (before, snapshotFiles (root_)).joinIntoString ("|"),
                   below (folder, name).getFullPathName());
        EXPECT_FLOAT_EQ (toneInFile (below (folder, name)), saved);
        EXPECT_EQ (processor.getCurrentPresetName(), name);

        // The host's state gives the name back as it was stored.
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        Processor restored;
        restored.setStateInformation (state.getData(), (int)state.getSize());
        EXPECT_EQ (restored.getCurrentPresetName(), name);
    }
    EXPECT_EQ (root_.getChildFile ("Lead.tvrp").loadFileAsString(), "the home folder's");

    processor.editorBeingDeleted (owned.get());
}

// A program whose stored name climbs and comes back opens the editor on that preset: its name
// shows unmarked, and the next arrow loads the preset after it.
TEST_F (PresetNamesInEditorTest, AStoredNameThatClimbsBackShowsItsPresetAndStepsFromIt)
{
    using Processor = TarquelVR5812AudioProcessor;
    const auto folder = PluginFolders::userPresetFolder();

    for (const auto* stored : {"./A.tvrp", "Sub/../A.tvrp"})
    {
        SCOPED_TRACE (stored);
        Processor processor;
        auto& tone = *processor.getParameterObject (Processor::toneIndex);
        for (const auto* name : {"A.tvrp", "B.tvrp"})
        {
            tone.setValueNotifyingHost (juce::String (name) == "A.tvrp" ? 0.2f : 0.8f);
            ASSERT_TRUE (folder.createDirectory().wasOk());
            ASSERT_TRUE (patchtext::writePresetFile (*processor.createPatch (true), below (folder, name),
                                                     safefile::Existing::replace));
        }
        tone.setValueNotifyingHost (0.2f);
        processor.setCurrentPresetName (stored);

        std::unique_ptr<juce::AudioProcessorEditor> owned (processor.createEditorIfNeeded());
        auto& editor = dynamic_cast<TarquelVR5812AudioProcessorEditor&> (*owned);
        editor.stopTimer();
        editor.timerCallback();
        auto& menu = child<VornelPresetMenu> (editor, "presetMenu_");
        EXPECT_EQ (menu.getText(), "A");
        EXPECT_FALSE (menu.isModified());

        child<juce::Button> (editor, "presetIncButton_").onClick();
        EXPECT_EQ (processor.getCurrentPresetName(), "B.tvrp");
        EXPECT_FLOAT_EQ (tone.getValue(), 0.8f);

        processor.editorBeingDeleted (owned.get());
    }
}
