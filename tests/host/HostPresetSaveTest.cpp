// Saving presets from the plug-in's editor as a user does it: the built bundle's view in a window
// of this host, FILE menu, save browser and keys played with real pointer and key events (XTEST).

#include "../FileSnapshot.h"
#include "HostedEditor.h"
#include "VST3TestHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace
{
using namespace hostededitor;

// Places on the editor, in its own coordinates.
const juce::Point<int> fileButton{35, 16};
const juce::Point<int> fileNameBox{180, 340}; // the save browser's name box
const juce::Rectangle<int> saveButton{179, 357, 132, 51};
const juce::Point<int> cancelButton{245, 432};
const juce::Point<int> newFolderButton{82, 382};
const juce::Rectangle<int> newFolderArea{16, 357, 132, 51};
// The buttons of the New Folder prompt and of the overwrite question.
const juce::Point<int> promptOkButton{82, 353};
const juce::Point<int> promptCancelButton{245, 353};
const juce::Point<int> upButton{279, 95};                 // the browser's arrow to the parent folder
const juce::Rectangle<int> nameBoxArea{68, 327, 238, 26}; // the name box with its focus outline

// A row of the browser's file list; the list shows a handful of entries at most, so the ninth row
// is empty.
juce::Rectangle<int> listRow (int index)
{
    return {22, 112 + 22 * index, 278, 18};
}

struct HostedPresetSave : public ::testing::Test
{
    void SetUp() override
    {
        TARQUEL_REQUIRE_REAL_EVENTS (pointer);

        presets = home.folder().getChildFile ("Documents/Vornel/Presets/TarquelVR5812");
        ASSERT_TRUE (presets.createDirectory().wasOk());

        plugin = VST3TestHost::load();
        ASSERT_NE (plugin, nullptr);
        editor.reset (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        window = std::make_unique<HostWindow> (*editor);
        ASSERT_TRUE (window->waitUntilShown (pointer));
        dispatchFor (500);
        pointer.setTarget (window->nativeWindow());
    }

    void TearDown() override
    {
        window.reset();
        if (editor != nullptr)
            plugin->editorBeingDeleted (editor.get());
        editor.reset();
        plugin.reset();
        dispatchFor (50);
    }

    juce::Image capture (juce::Rectangle<int> area)
    {
        dispatchFor (100);
        return pointer.capture (window->nativeWindow(), area + editor->getPosition());
    }

    // FILE, then the menu's second item, "Save Preset As...".
    void openSaveBrowser()
    {
        chooseFromPopupMenu (pointer, window->onScreen (fileButton.x, fileButton.y), 1);
    }

    void typeName (const juce::String& name)
    {
        pointer.click (window->onScreen (fileNameBox.x, fileNameBox.y));
        pointer.type (name);
        dispatchFor (400); // the browser's timer lights SAVE
    }

    // Types a name into the name box and clicks SAVE; the browser has closed once the file is there.
    juce::File saveWithSaveButton (const juce::String& name)
    {
        openSaveBrowser();
        typeName (name);
        pointer.click (window->onScreen (saveButton.getCentreX(), saveButton.getCentreY()));
        const auto saved = presets.getChildFile (name + ".tvrp");
        EXPECT_TRUE (dispatchUntil ([&] { return saved.existsAsFile(); })) << name << " was not saved";
        return saved;
    }

    // Double-clicks the first entry of the browser's list once the list shows one.
    void doubleClickFirstEntry()
    {
        const auto emptyRow = capture (listRow (8));
        ASSERT_TRUE (dispatchUntil ([&] { return differingPixels (capture (listRow (0)), emptyRow) > 0; }))
            << "the list shows no entry";
        pointer.doubleClick (window->onScreen (listRow (0).getCentreX(), listRow (0).getCentreY()));
    }

    // The editor as it is seen with the pointer off the window, the name box blanked out: its caret
    // blinks while it has the keys. SAVE and NEW FOLDER too when asked: they light as the name
    // comes inside the preset folder.
    juce::Image captureEditor (bool withoutButtons = false)
    {
        pointer.moveTo (window->onScreen (-40, -40));
        auto image = capture (editor->getLocalBounds());
        juce::Graphics g (image);
        g.setColour (juce::Colours::black);
        g.fillRect (nameBoxArea);
        if (withoutButtons)
        {
            g.fillRect (saveButton);
            g.fillRect (newFolderArea);
        }
        return image;
    }

    // Whether the window comes to show the name as the current preset's; the save browser covers
    // the name while it is open.
    bool showsPresetName (const juce::String& name)
    {
        return dispatchUntil (
            [&] { return differingPixels (capture (presetNameArea), expectedPresetName (name)) == 0; });
    }

    // A short name typed at the keyboard's pace as soon as the browser opens, and `finish` at once
    // after its last key: the preset is saved under that name and the browser closes. Users pause
    // for different times before they type, so the keys and the save fall at different moments of
    // anything the browser does on a clock.
    void saveRightAfterTheLastKey (const std::function<void()>& finish)
    {
        struct Case
        {
            const char* name;
            int pauseMs;
        };
        const Case cases[] = {{"Q", 0}, {"Go", 40}, {"Fz", 80}, {"Up", 120}, {"K", 160}};

        for (const auto& c : cases)
        {
            openSaveBrowser();
            dispatchFor (c.pauseMs);
            pointer.type (c.name);
            finish();

            const auto saved = presets.getChildFile (juce::String (c.name) + ".tvrp");
            ASSERT_TRUE (dispatchUntil ([&] { return saved.existsAsFile(); })) << c.name << " was not saved";
            ASSERT_TRUE (showsPresetName (c.name)) << "the window does not show " << c.name;
        }
    }

    Pointer pointer;
    TemporaryHome home;
    juce::File presets;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<HostWindow> window;
};
} // namespace

TEST_F (HostedPresetSave, ASiblingOfThePresetFolderIsOutsideAndASaveThereChangesNothing)
{
    // A first preset, saved the way a user does it, becomes the one the window shows.
    openSaveBrowser();
    const auto dimmedSave = capture (saveButton);
    typeName ("Kept");
    pointer.click (window->onScreen (saveButton.getCentreX(), saveButton.getCentreY()));
    ASSERT_TRUE (dispatchUntil ([&] { return presets.getChildFile ("Kept.tvrp").existsAsFile(); }));

    // Played on, it shows as modified.
    const auto shownSaved = capture (presetNameArea);
    pointer.drag (window->onScreen (65, 240), window->onScreen (65, 190));
    const auto shownModified = capture (presetNameArea);
    EXPECT_GT (differingPixels (shownModified, shownSaved), 0) << "the \"*\" shows";

    // A folder beside the preset folder whose name only begins with the folder's name.
    const auto sibling = presets.getSiblingFile ("TarquelVR5812 old");
    ASSERT_TRUE (sibling.createDirectory().wasOk());
    const auto documents = home.folder().getChildFile ("Documents");
    const auto before = snapshotFiles (documents);

    openSaveBrowser();
    typeName ("../TarquelVR5812 old/Foo");
    EXPECT_EQ (differingPixels (capture (saveButton), dimmedSave), 0)
        << "SAVE stays dimmed outside the folder";

    // Pressed anyway, then the browser closed: nothing was written, and the window shows the
    // preset and its "*" as before. The browser covers the name while it is open: once the name
    // shows again, CANCEL has been handled, and so has the press before it.
    pointer.click (window->onScreen (saveButton.getCentreX(), saveButton.getCentreY()));
    pointer.click (window->onScreen (cancelButton.x, cancelButton.y));

    EXPECT_TRUE (
        dispatchUntil ([&] { return differingPixels (capture (presetNameArea), shownModified) == 0; }))
        << "the window shows \"Kept*\"";
    EXPECT_EQ (snapshotFiles (documents), before);
    EXPECT_FALSE (sibling.getChildFile ("Foo.tvrp").exists());
}

TEST_F (HostedPresetSave, ReturnRightAfterTheLastKeySavesTheName)
{
    saveRightAfterTheLastKey ([this] { pointer.tapKey (XK_Return); });
}

TEST_F (HostedPresetSave, SaveClickedRightAfterTheLastKeySavesTheName)
{
    saveRightAfterTheLastKey (
        [this] { pointer.click (window->onScreen (saveButton.getCentreX(), saveButton.getCentreY())); });
}

// However the New Folder prompt closes, the keys go back to the browser's name box: a name typed
// next is saved with Return. The prompt's Return and OK right after the name create the folder.
TEST_F (HostedPresetSave, KeysReachTheNameBoxAgainAfterTheNewFolderPromptCloses)
{
    struct Case
    {
        const char* how;
        const char* typedInPrompt;
        std::function<void()> close;
        bool createsFolder;
    };
    const Case cases[] = {
        {"Return", "ByReturn", [this] { pointer.tapKey (XK_Return); }, true},
        {"Escape", "Dropped", [this] { pointer.tapKey (XK_Escape); }, false},
        {"OK", "ByOk", [this] { pointer.click (window->onScreen (promptOkButton.x, promptOkButton.y)); },
         true},
        {"CANCEL", "Dropped",
         [this] { pointer.click (window->onScreen (promptCancelButton.x, promptCancelButton.y)); }, false},
    };

    for (const auto& c : cases)
    {
        openSaveBrowser();
        pointer.click (window->onScreen (newFolderButton.x, newFolderButton.y));
        pointer.type (c.typedInPrompt);
        c.close();

        if (c.createsFolder)
            EXPECT_TRUE (dispatchUntil ([&] { return presets.getChildFile (c.typedInPrompt).isDirectory(); }))
                << c.how;

        const auto savedNext = juce::String ("After") + c.how;
        pointer.type (savedNext);
        pointer.tapKey (XK_Return);

        const auto saved = presets.getChildFile (savedNext + ".tvrp");
        ASSERT_TRUE (dispatchUntil ([&] { return saved.existsAsFile(); })) << savedNext << " was not saved";
        EXPECT_TRUE (showsPresetName (savedNext));
    }

    EXPECT_FALSE (presets.getChildFile ("Dropped").exists());
}

// However the browser came to show a folder, the keys reach its name box: a name typed next and
// Return save the preset in the folder shown. Return on an existing folder's name enters it.
TEST_F (HostedPresetSave, ANameTypedAfterAnyChangeOfFolderIsSavedThereWithReturn)
{
    const auto live = presets.getChildFile ("Live");
    const auto deep = live.getChildFile ("Deep");
    ASSERT_TRUE (deep.createDirectory().wasOk());

    // Settings of their own, saved with SAVE: every save below writes these bytes.
    pointer.drag (window->onScreen (65, 240), window->onScreen (65, 190));
    juce::MemoryBlock expected;
    ASSERT_TRUE (saveWithSaveButton ("Reference").loadFileAsData (expected));

    struct Case
    {
        const char* how;
        std::function<void()> moveToFolder;
        juce::File folder;
        const char* typedThere;
    };
    const Case cases[] = {
        {"double-click", [this] { doubleClickFirstEntry(); }, live, "InLive"},
        {"double-click, up arrow",
         [this]
         {
             doubleClickFirstEntry();
             pointer.click (window->onScreen (upButton.x, upButton.y));
         },
         presets, "BackUp"},
        // The folder's name stays in the box.
        {"folder name, Return",
         [this]
         {
             pointer.type ("Live");
             pointer.tapKey (XK_Return);
             for (int i = 0; i < 4; ++i)
                 pointer.tapKey (XK_BackSpace);
         },
         live, "Typed"},
        {"folder path, Return",
         [this]
         {
             pointer.type ("Live/Deep");
             pointer.tapKey (XK_Return);
         },
         deep, "TypedDeep"},
    };

    for (const auto& c : cases)
    {
        const auto before = snapshotFiles (presets);
        openSaveBrowser();
        c.moveToFolder();
        pointer.type (c.typedThere);
        pointer.tapKey (XK_Return);

        const auto saved = c.folder.getChildFile (juce::String (c.typedThere) + ".tvrp");
        ASSERT_TRUE (dispatchUntil ([&] { return saved.existsAsFile(); }))
            << c.how << ": " << saved.getFullPathName() << " was not saved";
        EXPECT_TRUE (showsPresetName (c.typedThere)) << c.how;

        juce::MemoryBlock written;
        EXPECT_TRUE (saved.loadFileAsData (written) && written == expected) << c.how;
        auto after = snapshotFiles (presets);
        after.erase (saved.getFullPathName());
        EXPECT_EQ (after, before) << c.how << ": nothing else was written";
    }
}

// Return decides a name with a folder part as SAVE does: a new preset in a folder not there yet is
// saved there, an existing preset's name asks first, and a name outside the preset folder is
// refused. The files and the window are left alike; what is not saved leaves every file as it was
// and the window showing the settings played.
TEST_F (HostedPresetSave, ReturnDecidesANameWithAFolderPartAsSaveDoes)
{
    ASSERT_TRUE (presets.getSiblingFile ("TarquelVR5812 old").createDirectory().wasOk());
    const auto taken = presets.getChildFile ("Live/Taken.tvrp");
    ASSERT_TRUE (taken.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (taken.replaceWithText ("kept as it is"));
    const auto documents = home.folder().getChildFile ("Documents");

    // Played on, the window shows the name with its "*".
    pointer.drag (window->onScreen (65, 240), window->onScreen (65, 190));

    enum class Outcome
    {
        saves,
        asks,
        refuses
    };
    struct Case
    {
        const char* typed;
        Outcome outcome;
    };
    const Case cases[] = {{"Live/Taken", Outcome::asks},
                          {"../TarquelVR5812 old/Foo", Outcome::refuses},
                          {"Rock/Pop", Outcome::saves}};

    struct Finish
    {
        const char* how;
        std::function<void()> press;
    };
    // SAVE goes first: what it leaves is what Return must leave.
    const Finish finishes[] = {
        {"SAVE",
         [this] { pointer.click (window->onScreen (saveButton.getCentreX(), saveButton.getCentreY())); }},
        {"Return", [this] { pointer.tapKey (XK_Return); }},
    };

    for (const auto& c : cases)
    {
        juce::Image shownBySave;
        std::map<juce::String, juce::String> leftBySave;

        for (const auto& f : finishes)
        {
            const auto trace = juce::String (c.typed) + " + " + f.how;
            const auto before = snapshotFiles (documents);
            const auto nameShown = capture (presetNameArea);

            openSaveBrowser();
            pointer.type (c.typed);
            const bool refused = c.outcome == Outcome::refuses;
            const auto typedShown = captureEditor (refused);
            const auto dimmedSave = capture (saveButton);
            f.press();

            if (c.outcome == Outcome::saves)
            {
                ASSERT_TRUE (
                    dispatchUntil ([&] { return presets.getChildFile ("Rock/Pop.tvrp").existsAsFile(); }))
                    << trace;
                EXPECT_TRUE (showsPresetName ("Pop")) << trace;
            }
            else if (c.outcome == Outcome::asks)
            {
                dispatchUntil ([&] { return differingPixels (captureEditor(), typedShown) > 0; });
            }
            else
            {
                // A refusal shows nothing. Keys typed after the press are handled after it: once a
                // name inside the folder, typed over the refused one, lights SAVE, the press has
                // been handled. SAVE and NEW FOLDER are left out of the comparisons below.
                pointer.tapKeyTimes (XK_BackSpace, juce::String (c.typed).length());
                pointer.typeAtOnce ("M");
                EXPECT_TRUE (
                    dispatchUntil ([&] { return differingPixels (capture (saveButton), dimmedSave) > 0; }))
                    << trace << ": SAVE does not light for a name inside the folder";
            }

            if (&f == &finishes[0])
            {
                shownBySave = captureEditor (refused);
                leftBySave = snapshotFiles (documents);

                if (c.outcome == Outcome::asks)
                    EXPECT_GT (differingPixels (shownBySave, typedShown), 0)
                        << trace << ": no question shows";
                if (c.outcome == Outcome::refuses)
                    EXPECT_EQ (differingPixels (shownBySave, typedShown), 0)
                        << trace << ": the browser changed";
            }
            else
            {
                EXPECT_TRUE (dispatchUntil (
                    [&] { return differingPixels (captureEditor (refused), shownBySave) == 0; }))
                    << trace << ": the window differs from SAVE's";
                EXPECT_EQ (snapshotFiles (documents), leftBySave) << trace;
            }

            if (c.outcome == Outcome::saves)
            {
                // Back to the files as they were for the next run.
                ASSERT_TRUE (presets.getChildFile ("Rock").deleteRecursively());
                continue;
            }

            // The question answered CANCEL, the browser closed.
            if (c.outcome == Outcome::asks)
                pointer.click (window->onScreen (promptCancelButton.x, promptCancelButton.y));
            pointer.click (window->onScreen (cancelButton.x, cancelButton.y));

            EXPECT_TRUE (
                dispatchUntil ([&] { return differingPixels (capture (presetNameArea), nameShown) == 0; }))
                << trace;
            EXPECT_EQ (snapshotFiles (documents), before) << trace;
        }
    }
}

// Under a window manager every click on the window makes it lose the keyboard and get it back,
// and the window hands the keys to the control that had them before the click, which the New
// Folder prompt then covers. The name typed in the prompt, fast and with or without a click on
// its box first, makes the folder with Return and, separately, with OK.
TEST_F (HostedPresetSave, TheNewFolderPromptTakesTheNameTypedAtOnce)
{
    const juce::Point<int> promptBox{160, 240};

    struct Case
    {
        const char* name;
        bool clickTheBoxFirst;
        bool withReturn;
    };
    const Case cases[] = {{"ByReturn", false, true},
                          {"ByOk", false, false},
                          {"BoxThenReturn", true, true},
                          {"BoxThenOk", true, false}};
    const auto nameShown = capture (presetNameArea);

    for (const auto& c : cases)
    {
        openSaveBrowser();
        pointer.quickClick (window->onScreen (newFolderButton.x, newFolderButton.y));
        if (c.clickTheBoxFirst)
            pointer.quickClick (window->onScreen (promptBox.x, promptBox.y));

        if (c.withReturn)
        {
            pointer.typeAtOnce (c.name, XK_Return);
        }
        else
        {
            pointer.typeAtOnce (c.name);
            pointer.quickClick (window->onScreen (promptOkButton.x, promptOkButton.y));
        }

        const auto folder = presets.getChildFile (c.name);
        EXPECT_TRUE (dispatchUntil ([&] { return folder.isDirectory(); })) << c.name << " was not made";

        // Closed either way for the next case: a prompt still up is cancelled first.
        if (!folder.isDirectory())
            pointer.click (window->onScreen (promptCancelButton.x, promptCancelButton.y));
        pointer.click (window->onScreen (cancelButton.x, cancelButton.y));
        ASSERT_TRUE (
            dispatchUntil ([&] { return differingPixels (capture (presetNameArea), nameShown) == 0; }))
            << c.name << ": the browser did not close";
    }
}

// CANCEL on the overwrite question, and OK on the alert that a save failed, leave the browser
// ready for another name: typed at once with Return, it is saved with no click.
TEST_F (HostedPresetSave, AfterTheQuestionOrTheFailedSaveTheNextNameIsSavedWithReturn)
{
    const auto taken = presets.getChildFile ("First.tvrp");
    ASSERT_TRUE (taken.replaceWithText ("kept as it is"));
    // A folder where the preset file would go: that save fails.
    ASSERT_TRUE (presets.getChildFile ("Blocked.tvrp").createDirectory().wasOk());

    struct Case
    {
        const char* how;
        const char* typedFirst;
        juce::Point<int> answer;
        const char* typedNext;
    };
    const Case cases[] = {
        {"overwrite question, CANCEL", "First", promptCancelButton, "Second"},
        {"save failed, OK", "Blocked", {163, 353}, "Third"},
    };

    for (const auto& c : cases)
    {
        const auto before = snapshotFiles (presets);
        openSaveBrowser();
        const auto listShown = capture (listRow (0).getUnion (listRow (3)));
        pointer.typeAtOnce (c.typedFirst, XK_Return);
        ASSERT_TRUE (dispatchUntil (
            [&] { return differingPixels (capture (listRow (0).getUnion (listRow (3))), listShown) > 0; }))
            << c.how << ": no panel shows";

        pointer.quickClick (window->onScreen (c.answer.x, c.answer.y));
        pointer.typeAtOnce (c.typedNext, XK_Return);

        const auto saved = presets.getChildFile (juce::String (c.typedNext) + ".tvrp");
        if (!dispatchUntil ([&] { return saved.existsAsFile(); }))
        {
            ADD_FAILURE() << c.how << ": " << c.typedNext << " was not saved";
            pointer.tapKey (XK_Escape); // a folder list the keys opened
            pointer.click (window->onScreen (cancelButton.x, cancelButton.y));
            continue;
        }
        EXPECT_TRUE (showsPresetName (c.typedNext)) << c.how;

        auto after = snapshotFiles (presets);
        after.erase (saved.getFullPathName());
        EXPECT_EQ (after, before) << c.how << ": nothing else was written";
    }
}
