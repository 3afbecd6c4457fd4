/*
 * GoogleTest suite that drives the editor's modal panels inside a real top-level window, with HOME
 * redirected to a temporary folder: the alert, the preset save browser, the new-folder prompt, the
 * overwrite question and the splash screen. PanelTest builds the window and a scratch preset
 * folder for each test. BrowserTest adds a processor, a hooked preset menu and a save browser, and
 * finds the browser's child panels by component name. Tests act through clicks, key presses and
 * direct timerCallback calls, pump the message loop, then check visibility, the top modal
 * component, files on disk and preset names as modal state passes from panel to nested panel and
 * back.
 */
#include "editor/PluginFolders.h"
#include "editor/dialogs/PanelImages.h"
#include "editor/dialogs/VornelAlertComponent.h"
#include "editor/dialogs/VornelNewFolderComponent.h"
#include "editor/dialogs/VornelOverwriteComponent.h"
#include "editor/dialogs/VornelPresetBrowser.h"
#include "editor/dialogs/VornelSplashScreen.h"
#include "editor/presets/VornelPresetMenu.h"
#include "editor/widgets/ArtworkImage.h"
#include "processor/TarquelVR5812AudioProcessor.h"

#include <TarquelArtwork.h>

#include "../FileSnapshot.h"
#include "../processor/DiskFaults.h"
#include "LenientXErrors.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <unistd.h>
#include <utility>

namespace
{
// Expected relative paths in labels are built with this, e.g. "Sub" + sep + "Lead.tvrp", so the
// checks match the separator the panels print on each platform.
const juce::String sep = juce::File::getSeparatorString();

// Lets the queued clicks, key messages and timers run; never opens a modal loop of its own.
void pump (int milliseconds = 60)
{
    // triggerClick posts its click as a message rather than running it at once, so a check made
    // right after a click needs this call first to see the result.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Index 0 is the most recently entered modal component, or nullptr when none is modal; tests
// compare it against the panel expected to hold the keys after each hand-over.
juce::Component* topModal()
{
    return juce::Component::getCurrentlyModalComponent (0);
}

// Searches direct children only and returns the first name match. It gives nullptr both when no
// child has the name and when the match is not a T, so a caller cannot tell these apart.
template <typename T = juce::Component>
T* child (juce::Component& parent, const juce::String& name)
{
    for (auto* c : parent.getChildren())
        if (c->getName() == name)
            return dynamic_cast<T*> (c);

    return nullptr;
}

// The fallback text makes a missing title label fail the string comparison instead of
// dereferencing null.
juce::String labelText (juce::Component& panel)
{
    auto* label = child<juce::Label> (panel, "titleText_");
    return label != nullptr ? label->getText() : juce::String ("<no label>");
}

// Alpha must be exactly 1.0, so a button that is enabled but still partly faded does not count as
// lit.
bool isLit (juce::Component* button)
{
    return button != nullptr && button->isEnabled() && button->getAlpha() == 1.0f;
}

// Component alpha is kept in eight bits, so half reads back as 128/255.
bool isDimmed (juce::Component* button)
{
    // 128/255 is about 0.502, which is 0.002 from 0.5 and so well inside the 0.01 tolerance; a
    // disabled button at any other alpha counts as neither lit nor dimmed.
    return button != nullptr && !button->isEnabled() && std::abs (button->getAlpha() - 0.5f) < 0.01f;
}

// Whether a folder really refuses writes here (it does not for root).
bool writeProtectionHolds (const juce::File& folder)
{
    // The probe is deleted whatever the write returned, and the result is true only when the write
    // failed.
    const auto probe = folder.getChildFile ("probe");
    const bool written = probe.replaceWithText ("x");
    probe.deleteFile();
    return !written;
}

// A top-level window on the (virtual) display: a panel's modal state lasts only while it is
// showing, so every panel under test lives in one.
struct TestWindow : public juce::Component
{
    // The lenient X error handler is installed before the window reaches the desktop. The 325 by
    // 500 size matches the bounds every panel test expects, and addToDesktop gives the window the
    // peer that SplashTest sends mouse events through.
    TestWindow()
    {
        installLenientXErrorHandler();
        setSize (325, 500);
        addToDesktop (0);
        setVisible (true);
    }

    ~TestWindow() override { removeFromDesktop(); }
};

// Brings the protected decoded images into public view so tests can compare them, and inherits the
// alert's constructors unchanged.
struct AlertProbe : public VornelAlertComponent
{
    using VornelAlertComponent::backgroundImage_;
    using VornelAlertComponent::iconImage_;
    using VornelAlertComponent::VornelAlertComponent;
};

// The documents folder is redirected into a temporary HOME, so the user preset folder is a
// scratch folder; nothing touches the real documents.
struct PanelTest : public ::testing::Test
{
    // The temporary home must exist before the preset folder is looked up, so that the folder
    // resolves inside it rather than in the real documents.
    void SetUp() override
    {
        temporaryHome = std::make_unique<TemporaryHome> ("PanelTest");
        home = temporaryHome->getFolder();
        ASSERT_TRUE (home.isDirectory());

        presets = PluginFolders::userPresetFolder();
        // Every later write goes into presets, so a folder outside the temporary home stops the
        // test here before anything is written.
        ASSERT_TRUE (presets.isAChildOf (home));
        ASSERT_TRUE (presets.createDirectory().wasOk());
        // The window is built as a member before SetUp runs; it only reports showing when a
        // display accepted it.
        ASSERT_TRUE (window.isShowing()) << "needs a display (run under xvfb-run)";
    }

    void TearDown() override { temporaryHome.reset(); }

    // addChildComponent leaves the panel hidden, so each panel starts closed until its own show
    // call, and it covers the whole window.
    template <typename Panel>
    Panel& addPanel (std::unique_ptr<Panel>& panel)
    {
        window.addChildComponent (*panel);
        panel->setBounds (0, 0, 325, 500);
        return *panel;
    }

    // Members are built in order and destroyed in reverse: JUCE is initialised before the window
    // exists, and the window, declared last, is taken off the desktop first.
    juce::ScopedJuceInitialiser_GUI gui;
    std::unique_ptr<TemporaryHome> temporaryHome;
    juce::File home, presets;
    TestWindow window;
};

//==============================================================================
TEST_F (PanelTest, AlertIgnoresButtonCountsOtherThanOneOrTwo)
{
    // A nested alert, so an ignored show must also leave its modal owner alone.
    auto owner = std::make_unique<VornelAlertComponent> ("owner");
    // The owner is shown with one button and becomes modal; modalBefore counts it, so each ignored
    // show below must leave that count and the owner unchanged.
    addPanel (owner);
    VornelAlertComponent alert ("alert_");
    alert.setOwnerIsModal (true);
    owner->addChildComponent (alert);
    owner->show (1, 1);
    const int modalBefore = juce::Component::getNumCurrentlyModalComponents();

    // Zero, a count above two and a negative count each take the ignored path.
    for (int count : {0, 3, -1})
    {
        alert.show (count, 1);
        EXPECT_FALSE (alert.isVisible()) << count;
        EXPECT_FALSE (alert.isCurrentlyModal (false)) << count;
        EXPECT_EQ (topModal(), owner.get()) << count;
        EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), modalBefore) << count;
    }

    owner->removeChildComponent (&alert);
}

// The two-button layout puts OK at x 16 and CANCEL at x 179, both 132 wide. One button sits near
// the centre, since (325 - 132) / 2 = 96.5, and CANCEL is hidden.
TEST_F (PanelTest, AlertLaysOutOneOrTwoButtonsAndHoldsTheModalStateUntilHidden)
{
    auto alert = std::make_unique<VornelAlertComponent> ("alert_");
    addPanel (alert);
    auto* ok = child (*alert, "OK");
    auto* cancel = child (*alert, "CANCEL");

    alert->setMessage ("Two buttons");
    alert->show (2, 1);
    EXPECT_TRUE (alert->isVisible());
    EXPECT_EQ (topModal(), alert.get());
    EXPECT_EQ (ok->getBounds(), juce::Rectangle<int> (16, 328, 132, 51));
    EXPECT_TRUE (cancel->isVisible());
    EXPECT_EQ (cancel->getBounds(), juce::Rectangle<int> (179, 328, 132, 51));
    EXPECT_EQ (child (*alert, "titleText_")->getBounds(), juce::Rectangle<int> (32, 136, 261, 181));

    // The alert is closed before it is reshown with one button, so the second layout starts from a
    // hidden panel.
    alert->hide();
    alert->setMessage ("One button");
    alert->show (1, 1);
    EXPECT_FALSE (cancel->isVisible());
    EXPECT_EQ (ok->getBounds(), juce::Rectangle<int> (97, 328, 132, 51));
    EXPECT_EQ (labelText (*alert), "One button");

    // After the pumped click, OK both hides the alert and ends its modal state.
    static_cast<juce::Button*> (ok)->triggerClick();
    pump();
    EXPECT_FALSE (alert->isVisible());
    EXPECT_FALSE (alert->isCurrentlyModal (false));
}

// juce::Image equality compares the shared pixel data, not the pixels, so a true result shows the
// same decoded image was kept rather than decoded again.
TEST_F (PanelTest, AlertDecodesItsIconOnlyWhenTheIndexChanges)
{
    auto alert = std::make_unique<AlertProbe> ("alert_");
    addPanel (alert);
    EXPECT_EQ (alert->iconImage_.getWidth(), 326) << "the warning overlay is loaded at construction";

    // Index 4 gives an image 325 wide; switching back to index 1 later gives a 326-wide image that
    // is not the cached one.
    alert->show (1, 4);
    const auto errorIcon = alert->iconImage_;
    EXPECT_EQ (errorIcon.getWidth(), 325);
    alert->hide();

    alert->show (1, 4);
    EXPECT_TRUE (alert->iconImage_ == errorIcon) << "an unchanged index keeps the decoded image";
    alert->hide();

    alert->show (2, 1);
    EXPECT_FALSE (alert->iconImage_ == errorIcon);
    EXPECT_EQ (alert->iconImage_.getWidth(), 326);
    alert->hide();
}

TEST_F (PanelTest, AlertDrawsTheWarningOverlayOnePixelLeftAndTheErrorOverlayFlush)
{
    auto alert = std::make_unique<AlertProbe> ("alert_");
    addPanel (alert);
    // The expected picture is built from the same artwork the panel uses: the background at the
    // origin, then the chosen icon at (x, 12).
    const auto background = loadArtwork (Artwork::panel_background_png, Artwork::panel_background_pngSize);

    auto composed = [&] (int icon, int x)
    {
        juce::Image image (juce::Image::ARGB, 325, 500, true);
        juce::Graphics g (image);
        g.drawImageAt (background, 0, 0);
        g.drawImageAt (pickAlertIcon (icon), x, 12);
        return image;
    };

    // Compares every pixel and assumes equal sizes; both images here are 325 by 500.
    auto sameImage = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };

    struct Case
    {
        int icon;
        int x;
    };

    // Icon 1 is expected at x -1 and icon 4 at x 0. Painting goes into an off-screen image through
    // a direct paint call, so no display rendering is involved.
    for (auto c : {Case{1, -1}, Case{4, 0}})
    {
        alert->show (1, c.icon);
        juce::Image painted (juce::Image::ARGB, 325, 500, true);
        {
            juce::Graphics g (painted);
            alert->paint (g);
        }
        alert->hide();

        EXPECT_TRUE (sameImage (painted, composed (c.icon, c.x))) << "icon " << c.icon;
        // The comparison must be able to see a one-pixel shift.
        EXPECT_FALSE (sameImage (painted, composed (c.icon, c.x + 1))) << "icon " << c.icon;
    }
}

//==============================================================================
// Lets a test act after the browser has looked for the name and before the file is written, as
// another instance or a file manager saving the same name meanwhile would.
struct HookedPresetMenu : public VornelPresetMenu
{
    using VornelPresetMenu::VornelPresetMenu;

    // std::exchange clears beforeSave before the hook runs, so it fires on the first save only. A
    // later confirmed save in the same test runs without it.
    bool savePreset (TarquelVR5812AudioProcessor* processor, const juce::String& name,
                     safefile::Existing existing) override
    {
        if (beforeSave != nullptr)
            std::exchange (beforeSave, nullptr)();
        return VornelPresetMenu::savePreset (processor, name, existing);
    }

    std::function<void()> beforeSave;
};

struct BrowserTest : public PanelTest
{
    // The menu gets its root and wildcard before the browser is built around it. Children are then
    // found by name, and the ASSERT_NE checks stop the test if any is renamed or missing.
    void SetUp() override
    {
        PanelTest::SetUp();

        menu.setRootFolder (presets.getFullPathName());
        menu.setWildcard ("*.tvrp");

        browser = std::make_unique<VornelPresetBrowser> ("savePresetBrowser_", "Save", presets, "*.tvrp",
                                                         &processor, &menu);
        addPanel (browser);
        files = browser->getBrowserComponent();
        newFolder = child<VornelNewFolderComponent> (*browser, "newFolderComponent_");
        overwrite = child<VornelOverwriteComponent> (*browser, "overwriteComponent_");
        saveError = child<VornelAlertComponent> (*browser, "saveErrorAlert_");
        ASSERT_NE (newFolder, nullptr);
        ASSERT_NE (overwrite, nullptr);
        ASSERT_NE (saveError, nullptr);
    }

    // The browser, which owns the child panels these raw pointers refer to, is destroyed before
    // the base releases the temporary home.
    void TearDown() override
    {
        browser.reset();
        PanelTest::TearDown();
    }

    juce::Button* button (juce::Component& panel, const char* name)
    {
        return child<juce::Button> (panel, name);
    }

    // Types a name in the current folder and lets the browser's timer see it.
    void typeName (const juce::String& name)
    {
        files->setFileName (name);
        browser->timerCallback();
    }

    // A fatal assertion in a helper only returns from the helper, so a null button ends this call
    // and the calling test carries on.
    void clickAndWait (juce::Button* b)
    {
        ASSERT_NE (b, nullptr);
        b->triggerClick();
        pump();
    }

    // EXPECT is used rather than ASSERT because the helper returns a value.
    juce::File makeFolder (const juce::String& path)
    {
        auto folder = presets.getChildFile (path);
        EXPECT_TRUE (folder.createDirectory().wasOk());
        return folder;
    }

    // Declared before browser, so the processor and menu the browser points to outlive it when
    // TearDown resets the browser.
    TarquelVR5812AudioProcessor processor;
    HookedPresetMenu menu{"presetMenu_"};
    std::unique_ptr<VornelPresetBrowser> browser;
    juce::FileBrowserComponent* files = nullptr;
    VornelNewFolderComponent* newFolder = nullptr;
    VornelOverwriteComponent* overwrite = nullptr;
    VornelAlertComponent* saveError = nullptr;
};

TEST_F (BrowserTest, BuildsASaveModeBrowserAroundTheFrameworkComponent)
{
    using Flags = juce::FileBrowserComponent::FileChooserFlags;
    // Pins the combined flag value the browser is expected to be built with.
    EXPECT_EQ (Flags::saveMode | Flags::canSelectFiles | Flags::warnAboutOverwriting, 134);
    EXPECT_TRUE (files->isSaveMode());
    EXPECT_EQ (files->getBounds(), juce::Rectangle<int> (12, 80, 300, 275));
    EXPECT_EQ (files->getRoot(), presets);
    EXPECT_EQ (button (*browser, "OK")->getBounds(), juce::Rectangle<int> (179, 357, 132, 51));
    EXPECT_EQ (button (*browser, "CANCEL")->getBounds(), juce::Rectangle<int> (179, 407, 132, 51));
    EXPECT_EQ (button (*browser, "New Folder")->getBounds(), juce::Rectangle<int> (16, 357, 132, 51));
    EXPECT_FALSE (browser->isVisible());

    // Showing makes the browser modal and starts its timer; CANCEL later reverses all three of
    // visible, modal and timer.
    browser->show();
    EXPECT_TRUE (browser->isVisible());
    EXPECT_EQ (topModal(), browser.get());
    EXPECT_TRUE (browser->isTimerRunning());
    EXPECT_TRUE (files->getChildComponent (2)->hasKeyboardFocus (false))
        << "the file-name box takes the keys";

    clickAndWait (button (*browser, "CANCEL"));
    EXPECT_FALSE (browser->isVisible());
    EXPECT_FALSE (browser->isCurrentlyModal (false));
    EXPECT_FALSE (browser->isTimerRunning());
}

// The sequence covers an empty name, a plain name, a name that is an existing folder and a root
// above the preset folder. Only a non-empty name that is not a folder, inside the preset folder,
// lights SAVE.
TEST_F (BrowserTest, SaveIsDimmedWithoutANameAndOutsideThePresetFolder)
{
    browser->show();
    auto* save = button (*browser, "OK");
    auto* newFolderButton = button (*browser, "New Folder");

    EXPECT_TRUE (isDimmed (save)) << "empty name";
    EXPECT_TRUE (isLit (newFolderButton));

    typeName ("Lead");
    EXPECT_TRUE (isLit (save));

    makeFolder ("Sub");
    typeName ("Sub");
    EXPECT_TRUE (isDimmed (save)) << "a name that is an existing folder";

    files->setRoot (presets.getParentDirectory());
    typeName ("Lead");
    EXPECT_TRUE (isDimmed (save)) << "above the preset folder";
    EXPECT_TRUE (isDimmed (newFolderButton));

    // Pressing it anyway saves nothing.
    browser->okPressed();
    EXPECT_FALSE (presets.getParentDirectory().getChildFile ("Lead.tvrp").exists());
    EXPECT_TRUE (browser->isVisible());

    files->setRoot (presets);
    typeName ("Lead");
    EXPECT_TRUE (isLit (save));
    EXPECT_TRUE (isLit (newFolderButton));
}

TEST_F (BrowserTest, OnlyThePresetFolderAndWhatLiesBelowItCountAsInside)
{
    // The window shows a modified preset, which a save that writes nothing must leave alone.
    ASSERT_TRUE (menu.savePreset (&processor, "Loaded.tvrp", safefile::Existing::replace));
    // A saved and then modified preset makes the menu read "Loaded*". Any save that writes nothing
    // must leave that text and both names as they are.
    processor.setCurrentPresetName (menu.getCurrentName());
    menu.markModified();
    const auto sub = makeFolder ("Sub");
    const auto name = presets.getFileName();

    struct Case
    {
        juce::File folder;
        juce::String typed;
        bool inside;
    };
    // Besides the two inside cases, two typed names climb out through "..", and the suffix loop
    // adds siblings whose names begin with the preset folder's name. A check by string prefix
    // alone would take these as inside.
    std::vector<Case> cases = {{presets, "Lead", true},
                               {sub, "Lead", true},
                               {presets, "../" + name + " old/Foo", false},
                               {presets, "Sub/../../" + name + "-2/Foo", false}};
    for (const char* suffix : {" old", ".old", "-2", "_b", "3", "x", "X"})
        cases.push_back ({presets.getSiblingFile (name + suffix), "Foo", false});

    for (const auto& c : cases)
        ASSERT_TRUE (c.inside || c.folder.createDirectory().wasOk());

    // The snapshot covers all user documents, so a write into the parent or a sibling folder is
    // caught too.
    const auto before = snapshotFiles (PluginFolders::userDocuments());
    browser->show();

    for (const auto& c : cases)
    {
        const auto trace = c.folder.getFullPathName() + " + " + c.typed;
        files->setRoot (c.folder);
        typeName (c.typed);

        EXPECT_EQ (isLit (button (*browser, "OK")), c.inside) << trace;
        EXPECT_EQ (isLit (button (*browser, "New Folder")), c.inside) << trace;

        if (c.inside)
            continue;

        // Pressing SAVE anyway writes nothing and changes nothing the window shows.
        browser->okPressed();
        pump();
        EXPECT_TRUE (browser->isVisible()) << trace;
        EXPECT_FALSE (saveError->isVisible()) << trace;
        EXPECT_EQ (menu.getText(), "Loaded*") << trace;
        EXPECT_EQ (menu.getCurrentName(), "Loaded.tvrp") << trace;
        EXPECT_EQ (processor.getCurrentPresetName(), "Loaded.tvrp") << trace;
        EXPECT_EQ (snapshotFiles (PluginFolders::userDocuments()), before) << trace;
    }
}

TEST_F (BrowserTest, SavesANewPresetWithTheExtensionAppendedCaseSensitively)
{
    struct Case
    {
        const char* typed;
        const char* saved;
    };
    // A leading "~" begins a name, as in the preset menu, and never names a home folder.
    const Case cases[] = {{"Lead", "Lead.tvrp"},
                          {"Lead2.tvrp", "Lead2.tvrp"},
                          {"Lead.TVRP", "Lead.TVRP.tvrp"},
                          {"~Lead", "~Lead.tvrp"},
                          {"~", "~.tvrp"},
                          {"~/Pop", "~/Pop.tvrp"}};

    for (const auto& c : cases)
    {
        browser->show();
        typeName (c.typed);
        clickAndWait (button (*browser, "OK"));

        EXPECT_TRUE (juce::File (presets.getFullPathName() + "/" + c.saved).existsAsFile()) << c.typed;
        EXPECT_EQ (menu.getCurrentName(), c.saved);
        EXPECT_EQ (processor.getCurrentPresetName(), c.saved);
        EXPECT_FALSE (browser->isVisible());
        EXPECT_EQ (topModal(), nullptr);
    }

    // Counts top-level entries only: the five files saved directly, plus the "~" folder that holds
    // Pop.tvrp.
    EXPECT_EQ (presets.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 6);
}

TEST_F (BrowserTest, DoubleClickSavesOnlyWhileSaveIsEnabled)
{
    browser->show();
    const auto lead = presets.getChildFile ("Lead.tvrp");

    // A double-click goes through the same enabled check as SAVE: with no name typed, nothing is
    // written and the browser stays open.
    browser->fileDoubleClicked (lead);
    pump();
    EXPECT_FALSE (lead.exists()) << "SAVE is dimmed with no name";
    EXPECT_TRUE (browser->isVisible());

    typeName ("Lead");
    browser->fileDoubleClicked (lead);
    pump();
    EXPECT_TRUE (lead.existsAsFile());
    EXPECT_FALSE (browser->isVisible());
}

// Cancelling leaves a sub-folder root and a typed name behind, and the preset folder is then
// deleted.
TEST_F (BrowserTest, ReopeningStartsInThePresetFolderWithTheNameCleared)
{
    const auto sub = makeFolder ("Sub");
    browser->show();
    files->setRoot (sub);
    typeName ("Draft");
    clickAndWait (button (*browser, "CANCEL"));

    // Even when the preset folder has gone meanwhile: it is made anew.
    ASSERT_TRUE (presets.deleteRecursively());
    // Reopening recreates the preset folder, returns to it and clears the name, so the selected
    // file is the folder itself and SAVE is dimmed.
    browser->show();
    EXPECT_TRUE (presets.isDirectory());
    EXPECT_EQ (files->getRoot(), presets);
    EXPECT_EQ (files->getSelectedFile (0), presets) << "the name box is empty";
    EXPECT_TRUE (isDimmed (button (*browser, "OK")));
}

TEST_F (BrowserTest, OverwriteAsksWithThePathBelowThePresetFolderAndCancelReturnsToTheBrowser)
{
    const auto existing = makeFolder ("Sub").getChildFile ("Lead.tvrp");
    ASSERT_TRUE (existing.replaceWithText ("old"));

    browser->show();
    files->setRoot (existing.getParentDirectory());
    typeName ("Lead");
    clickAndWait (button (*browser, "OK"));

    ASSERT_TRUE (overwrite->isVisible());
    // The question names the file by its path below the preset folder, not its full path.
    EXPECT_EQ (labelText (*overwrite),
               "Are you sure you want to overwrite this preset?\n\n\"Sub" + sep + "Lead.tvrp\"");
    EXPECT_TRUE (child (*overwrite, "CANCEL")->isVisible());
    EXPECT_EQ (overwrite->getBounds(), juce::Rectangle<int> (0, 0, 325, 500));
    EXPECT_EQ (topModal(), overwrite);
    // While the question is up, the overwrite panel holds the modal state and the browser does
    // not.
    EXPECT_FALSE (browser->isCurrentlyModal (false)) << "the browser hands its modal state over";

    clickAndWait (button (*overwrite, "CANCEL"));
    EXPECT_FALSE (overwrite->isVisible());
    EXPECT_TRUE (browser->isVisible());
    EXPECT_EQ (topModal(), browser.get());
    // The selected file is the typed "Lead" without its extension, showing that cancelling keeps
    // the name box as it was and leaves the old file unchanged.
    EXPECT_EQ (files->getSelectedFile (0), existing.getSiblingFile ("Lead")) << "the name stays typed";
    EXPECT_EQ (existing.loadFileAsString(), "old");
}

TEST_F (BrowserTest, OverwriteOkSavesClosesBothPanelsAndMakesTheFileCurrent)
{
    const auto existing = makeFolder ("Sub").getChildFile ("Lead.tvrp");
    ASSERT_TRUE (existing.replaceWithText ("old"));

    browser->show();
    files->setRoot (existing.getParentDirectory());
    typeName ("Lead.tvrp");
    clickAndWait (button (*browser, "OK"));
    ASSERT_TRUE (overwrite->isVisible());

    clickAndWait (button (*overwrite, "OK"));
    EXPECT_FALSE (overwrite->isVisible());
    EXPECT_FALSE (browser->isVisible());
    EXPECT_EQ (topModal(), nullptr);

    // A successful overwrite replaces the text "old" with XML whose root tag is vornelPatch; both
    // names become the path below the preset folder.
    const auto written = juce::parseXML (existing);
    ASSERT_NE (written, nullptr);
    EXPECT_TRUE (written->hasTagName ("vornelPatch"));
    EXPECT_EQ (menu.getCurrentName(), "Sub" + sep + "Lead.tvrp");
    EXPECT_EQ (processor.getCurrentPresetName(), "Sub" + sep + "Lead.tvrp");
}

TEST_F (BrowserTest, ANameSavedElsewhereMeanwhileIsNotReplacedWithoutTheQuestion)
{
    const auto lead = presets.getChildFile ("Lead.tvrp");
    const auto nameBefore = processor.getCurrentPresetName();
    decltype (snapshotFiles (presets)) before;
    // The hook writes the file after the browser has found the name free but before the save runs.
    // The snapshot taken inside the hook is what the refused save must leave untouched.
    menu.beforeSave = [&]
    {
        ASSERT_TRUE (lead.replaceWithText ("another instance's preset"));
        before = snapshotFiles (presets);
    };

    browser->show();
    typeName ("Lead");
    clickAndWait (button (*browser, "OK"));

    // An empty snapshot would mean the hook never ran, and the rest of the test would prove
    // nothing.
    ASSERT_FALSE (before.empty()) << "the name was saved meanwhile";
    EXPECT_EQ (snapshotFiles (presets), before) << "kept byte for byte, with no temporary file beside it";
    ASSERT_TRUE (overwrite->isVisible());
    EXPECT_EQ (labelText (*overwrite), "Are you sure you want to overwrite this preset?\n\n\"Lead.tvrp\"");
    EXPECT_EQ (topModal(), overwrite);
    EXPECT_FALSE (saveError->isVisible());
    EXPECT_EQ (processor.getCurrentPresetName(), nameBefore);

    // Confirmed, the question replaces it.
    clickAndWait (button (*overwrite, "OK"));
    EXPECT_FALSE (browser->isVisible());
    const auto written = juce::parseXML (lead);
    ASSERT_NE (written, nullptr);
    EXPECT_TRUE (written->hasTagName ("vornelPatch"));
    EXPECT_EQ (processor.getCurrentPresetName(), "Lead.tvrp");
}

TEST_F (BrowserTest, FailedOverwriteKeepsTheQuestionAndTheBrowserOpen)
{
    const auto existing = presets.getChildFile ("Lead.tvrp");
    ASSERT_TRUE (existing.replaceWithText ("old"));

    browser->show();
    typeName ("Lead");
    clickAndWait (button (*browser, "OK"));
    ASSERT_TRUE (overwrite->isVisible());

    // The file turns into a folder with contents while the question is up.
    ASSERT_TRUE (existing.deleteFile());
    ASSERT_TRUE (existing.getChildFile ("keep").create().wasOk());
    clickAndWait (button (*overwrite, "OK"));

    // This error alert belongs to the overwrite panel, not the browser, so the modal chain unwinds
    // from error to question to browser.
    auto* error = child<VornelAlertComponent> (*overwrite, "saveErrorAlert_");
    ASSERT_TRUE (error->isVisible());
    EXPECT_EQ (labelText (*error), "Couldn't save the preset!\n\n\"Lead.tvrp\"");
    EXPECT_EQ (topModal(), error);
    EXPECT_TRUE (overwrite->isVisible());
    EXPECT_TRUE (browser->isVisible());

    clickAndWait (button (*error, "OK"));
    EXPECT_EQ (topModal(), overwrite);
    clickAndWait (button (*overwrite, "CANCEL"));
    EXPECT_EQ (topModal(), browser.get());
}

TEST_F (BrowserTest, FailedSaveShowsTheErrorAndLeavesTheBrowserOpen)
{
    // Failure cases: a file where a parent folder should be, and a non-empty folder or an empty
    // folder that has the target name once ".tvrp" is added.
    ASSERT_TRUE (presets.getChildFile ("Blocked").replaceWithText ("a file where a folder would go"));
    // A folder with something in it, so it cannot be swapped for a file.
    ASSERT_TRUE (makeFolder ("Taken.tvrp").getChildFile ("keep").replaceWithText ("x"));
    makeFolder ("Odd.tvrp"); // an empty one is never taken away either
    const auto readOnly = makeFolder ("ReadOnly");
    ASSERT_TRUE (readOnly.setReadOnly (true));

    struct Case
    {
        juce::String folder, typed, shown;
    };
    std::vector<Case> cases = {
        {"", "Blocked" + sep + "Lead", "Blocked" + sep + "Lead.tvrp"},
        {"", "Taken", "Taken.tvrp"}, // a folder of that name once the extension is added
        {"", "Odd", "Odd.tvrp"},
    };
    // The read-only case is added only where writes really fail, since elevated users can write
    // anyway.
    if (writeProtectionHolds (readOnly))
        cases.push_back ({"ReadOnly", "Lead", "ReadOnly" + sep + "Lead.tvrp"});

    const auto before = processor.getCurrentPresetName();
    const auto shown = menu.getText();
    const auto filesBefore = snapshotFiles (PluginFolders::userDocuments());
    browser->show();

    for (const auto& c : cases)
    {
        files->setRoot (presets.getChildFile (c.folder));
        typeName (c.typed);
        clickAndWait (button (*browser, "OK"));

        // Each failure shows a one-button error on top. The browser stays open, and no file, name
        // or menu text changes.
        ASSERT_TRUE (saveError->isVisible()) << c.typed;
        EXPECT_EQ (labelText (*saveError), "Couldn't save the preset!\n\n\"" + c.shown + "\"");
        EXPECT_FALSE (child (*saveError, "CANCEL")->isVisible());
        EXPECT_EQ (topModal(), saveError);
        EXPECT_TRUE (browser->isVisible());
        EXPECT_FALSE (presets.getChildFile (c.shown).existsAsFile());
        EXPECT_EQ (processor.getCurrentPresetName(), before);
        EXPECT_EQ (menu.getText(), shown);
        EXPECT_EQ (snapshotFiles (PluginFolders::userDocuments()), filesBefore) << c.typed;

        clickAndWait (button (*saveError, "OK"));
        EXPECT_FALSE (saveError->isVisible());
        EXPECT_EQ (topModal(), browser.get()) << "back to the browser to try another name";
        // After OK, the typed text is still in the name box, without the extension, ready for
        // another try.
        EXPECT_EQ (files->getSelectedFile (0), presets.getChildFile (c.folder).getChildFile (c.typed));
    }

    // The write bit is restored so the temporary home can be removed.
    readOnly.setReadOnly (false);
}

//==============================================================================
TEST_F (BrowserTest, NewFolderPanelTakesTheBrowsersModalStateAndEscapeGivesItBack)
{
    browser->show();
    // New Folder hands the modal state from the browser to the prompt and starts the prompt's
    // timer.
    clickAndWait (button (*browser, "New Folder"));

    ASSERT_TRUE (newFolder->isVisible());
    EXPECT_EQ (topModal(), newFolder);
    EXPECT_FALSE (browser->isCurrentlyModal (false));
    EXPECT_EQ (labelText (*newFolder), "Please enter the name of the new folder:");
    EXPECT_TRUE (newFolder->isTimerRunning());

    auto* editor = child<juce::TextEditor> (*newFolder, "textEditor_");
    EXPECT_TRUE (isDimmed (button (*newFolder, "OK"))) << "empty name";

    // Return is sent straight to the editor. With OK dimmed, it neither closes the prompt nor
    // raises its alert.
    editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pump();
    EXPECT_TRUE (newFolder->isVisible()) << "Return does nothing while OK is disabled";
    EXPECT_FALSE (child (*newFolder, "alertComponent_")->isVisible());

    // Escape closes the prompt, stops its timer and returns the modal state to the browser.
    editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    pump();
    EXPECT_FALSE (newFolder->isVisible());
    EXPECT_FALSE (newFolder->isTimerRunning());
    EXPECT_EQ (topModal(), browser.get());
}

TEST_F (BrowserTest, NewFolderIgnoresANameThatNothingIsLeftOf)
{
    browser->show();
    newFolder->show();
    auto* editor = child<juce::TextEditor> (*newFolder, "textEditor_");
    // createLegalFileName strips each of these characters, so nothing is left to name a folder. OK
    // still lights because the raw text is not empty.
    editor->setText ("?*:|", false);
    newFolder->timerCallback();
    EXPECT_TRUE (isLit (button (*newFolder, "OK")));

    // Pressing OK then creates nothing and raises no alert, and the prompt stays open.
    clickAndWait (button (*newFolder, "OK"));
    EXPECT_TRUE (newFolder->isVisible());
    EXPECT_FALSE (child (*newFolder, "alertComponent_")->isVisible());
    EXPECT_EQ (presets.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST_F (BrowserTest, NewFolderReportsATakenNameAndStaysOpenWithTheTypedText)
{
    makeFolder ("Sub");
    ASSERT_TRUE (presets.getChildFile ("Lead.tvrp").replaceWithText ("x"));
    browser->show();
    auto* alert = child<VornelAlertComponent> (*newFolder, "alertComponent_");
    auto* editor = child<juce::TextEditor> (*newFolder, "textEditor_");

    // An existing folder and an existing file both count as a taken name. The prompt is reshown
    // each time because CANCEL closes it at the end of the loop.
    for (const char* name : {"Sub", "Lead.tvrp"})
    {
        newFolder->show();
        editor->setText (name, false);
        newFolder->timerCallback();
        editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        pump();

        ASSERT_TRUE (alert->isVisible()) << name;
        EXPECT_EQ (labelText (*alert), "The folder name already exist! Try different name.");
        EXPECT_FALSE (child (*alert, "CANCEL")->isVisible());
        EXPECT_EQ (topModal(), alert);
        // The alert takes the modal state from the prompt, and its OK gives it back with the typed
        // text kept.
        EXPECT_FALSE (newFolder->isCurrentlyModal (false));

        clickAndWait (button (*alert, "OK"));
        EXPECT_FALSE (alert->isVisible());
        EXPECT_TRUE (newFolder->isVisible());
        EXPECT_EQ (topModal(), newFolder) << "OK in the alert gives the panel its modal state back";
        EXPECT_EQ (editor->getText(), name);

        clickAndWait (button (*newFolder, "CANCEL"));
        EXPECT_EQ (topModal(), browser.get());
    }
}

TEST_F (BrowserTest, NewFolderCreatesTheFolderAndClosesBackToTheBrowser)
{
    browser->show();
    // Names taken as they are: a leading "~" is no home folder here.
    for (const char* name : {"Fresh", "~", "~Rock"})
    {
        newFolder->show();
        child<juce::TextEditor> (*newFolder, "textEditor_")->setText (name, false);
        newFolder->timerCallback();
        clickAndWait (button (*newFolder, "OK"));

        // The expected folder goes through the same legal-name conversion. A leading "~" stays
        // part of the name, so "~" makes a folder literally called "~".
        const auto made = juce::File::createLegalFileName (name);
        EXPECT_TRUE (juce::File (presets.getFullPathName() + "/" + made).isDirectory()) << name;
        EXPECT_FALSE (child (*newFolder, "alertComponent_")->isVisible()) << name;
        EXPECT_FALSE (newFolder->isVisible());
        EXPECT_FALSE (newFolder->isTimerRunning());
        EXPECT_EQ (topModal(), browser.get());
    }

    // Reopened, the prompt starts empty.
    newFolder->show();
    EXPECT_TRUE (child<juce::TextEditor> (*newFolder, "textEditor_")->isEmpty());
}

TEST_F (BrowserTest, NewFolderReportsAFolderThatCannotBeCreated)
{
    const auto sub = makeFolder ("Sub");
    browser->show();
    files->setRoot (sub);
    newFolder->show();

    // The current folder turns into a file while the prompt is open.
    ASSERT_TRUE (sub.deleteRecursively());
    ASSERT_TRUE (sub.replaceWithText ("x"));
    child<juce::TextEditor> (*newFolder, "textEditor_")->setText ("Fresh", false);
    newFolder->timerCallback();
    clickAndWait (button (*newFolder, "OK"));

    auto* alert = child<VornelAlertComponent> (*newFolder, "alertComponent_");
    EXPECT_TRUE (alert->isVisible());
    EXPECT_EQ (labelText (*alert), "Couldn't create the folder! Try different name.");
    EXPECT_TRUE (newFolder->isVisible());
}

TEST_F (BrowserTest, NewFolderOnAFolderDeletedMeanwhileDoesNothing)
{
    const auto sub = makeFolder ("Sub");
    browser->show();
    files->setRoot (sub);
    // The current folder is gone before New Folder is pressed, so the prompt never opens and the
    // browser keeps the modal state.
    ASSERT_TRUE (sub.deleteRecursively());

    clickAndWait (button (*browser, "New Folder"));
    EXPECT_FALSE (newFolder->isVisible());
    EXPECT_EQ (topModal(), browser.get());
}

//==============================================================================
TEST_F (BrowserTest, EditorOverwritePanelSavesOrShowsTheErrorAndStaysOpen)
{
    // The panel is built directly with the processor and menu; setPresetFile chooses the target
    // before each OK.
    auto panel = std::make_unique<VornelOverwriteComponent> ("overwritePresetComponent_", &processor, &menu);
    addPanel (panel);
    auto* error = child<VornelAlertComponent> (*panel, "saveErrorAlert_");

    // A folder where the preset file should be cannot be written over.
    const auto taken = makeFolder ("Taken.tvrp");
    ASSERT_TRUE (taken.getChildFile ("keep").replaceWithText ("x"));
    panel->setPresetFile (taken);
    panel->show (2, 1);
    clickAndWait (button (*panel, "OK"));

    ASSERT_TRUE (error->isVisible());
    EXPECT_EQ (labelText (*error), "Couldn't save the preset!\n\n\"Taken.tvrp\"");
    EXPECT_TRUE (panel->isVisible());
    EXPECT_EQ (topModal(), error);
    clickAndWait (button (*error, "OK"));
    EXPECT_EQ (topModal(), panel.get()) << "the question is still open";

    // A disk that takes only the first 100 bytes of the preset keeps the old file.
    const auto lead = presets.getChildFile ("Lead.tvrp");
    ASSERT_TRUE (lead.replaceWithText ("old"));
    const auto before = snapshotFiles (PluginFolders::userDocuments());
    panel->setPresetFile (lead);
    bool limited = false;
    {
        // isActive is read inside the scope but asserted after it, once the limit has been lifted.
        // The failed write must leave the old file byte for byte and the name at "Init.tvrp".
        const ScopedFileSizeLimit limit (100);
        limited = limit.isActive();
        clickAndWait (button (*panel, "OK"));
    }
    ASSERT_TRUE (limited) << "setrlimit (RLIMIT_FSIZE) refused";
    ASSERT_TRUE (error->isVisible());
    EXPECT_EQ (labelText (*error), "Couldn't save the preset!\n\n\"Lead.tvrp\"");
    EXPECT_EQ (snapshotFiles (PluginFolders::userDocuments()), before);
    EXPECT_EQ (processor.getCurrentPresetName(), "Init.tvrp");
    clickAndWait (button (*error, "OK"));

    // Without the limit the same OK succeeds, closes the panel and makes "Lead.tvrp" current.
    clickAndWait (button (*panel, "OK"));
    EXPECT_FALSE (panel->isVisible());
    EXPECT_EQ (topModal(), nullptr);
    EXPECT_NE (lead.loadFileAsString(), "old");
    EXPECT_EQ (processor.getCurrentPresetName(), "Lead.tvrp");
}

TEST_F (PanelTest, OverwritePanelWithoutProcessorOnlyCloses)
{
    // With no processor or menu, OK only hides the panel and never touches the file.
    auto panel = std::make_unique<VornelOverwriteComponent> ("overwritePresetComponent_", nullptr, nullptr);
    addPanel (panel);
    const auto lead = presets.getChildFile ("Lead.tvrp");
    ASSERT_TRUE (lead.replaceWithText ("old"));
    panel->setPresetFile (lead);
    panel->show (2, 1);
    child<juce::Button> (*panel, "OK")->triggerClick();
    pump();

    EXPECT_FALSE (panel->isVisible());
    EXPECT_EQ (lead.loadFileAsString(), "old");
}

//==============================================================================
struct SplashTest : public PanelTest
{
    void SetUp() override
    {
        PanelTest::SetUp();
        // Only the position is set, so the splash keeps the 325 by 500 size it gives itself, which
        // the first splash test checks.
        splash = std::make_unique<VornelSplashScreen> ("aboutContainer_");
        window.addChildComponent (*splash);
        splash->setTopLeftPosition (0, 0);
    }

    // A press and release delivered through the window, as the display would.
    void click (juce::Point<float> where, juce::ModifierKeys button)
    {
        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr);
        // Each click is stamped a further second ahead, so two clicks never fall within a
        // double-click interval. The release follows 10 ms after its press with no buttons held.
        const auto time = juce::Time::currentTimeMillis() + 1000 * ++clicks;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, where, button,
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, time);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, where, juce::ModifierKeys(),
                                juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, time + 10);
        pump (20);
    }

    std::unique_ptr<VornelSplashScreen> splash;
    int clicks = 0;
};

TEST_F (SplashTest, ShowsTheVersionBottomLeftInWhite)
{
    EXPECT_FALSE (splash->isVisible());
    EXPECT_EQ (splash->getBounds(), juce::Rectangle<int> (0, 0, 325, 500));

    splash->setVersionText (juce::String ("1.1.0") + " (64bit)");
    auto* label = child<juce::Label> (*splash, "versionLabel_");
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getText(), "1.1.0 (64bit)");
    // The label spans x 150 to 250 and y 133 to 149; the click test below relies on these bounds.
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (150, 133, 100, 16));
    EXPECT_EQ (label->getJustificationType(), juce::Justification::bottomLeft);
    EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colours::white);
}

TEST_F (SplashTest, ClosesOnAClickOutsideTheVersionLineOnly)
{
    struct Case
    {
        juce::ModifierKeys button;
        const char* name;
    };

    for (auto c : {Case{juce::ModifierKeys::leftButtonModifier, "left"},
                   Case{juce::ModifierKeys::rightButtonModifier, "right"},
                   Case{juce::ModifierKeys::middleButtonModifier, "middle"}})
    {
        splash->show();
        EXPECT_EQ (topModal(), splash.get());

        // (160, 140) and (249, 148) both fall inside the version label's bounds, so neither closes
        // the splash. (20, 300) lies outside, and any of the three buttons closes it there.
        click ({160.0f, 140.0f}, c.button);
        click ({249.0f, 148.0f}, c.button);
        EXPECT_TRUE (splash->isVisible()) << c.name << ": inside the version line";

        click ({20.0f, 300.0f}, c.button);
        EXPECT_FALSE (splash->isVisible()) << c.name;
        EXPECT_FALSE (splash->isCurrentlyModal (false));
    }
}
} // namespace
