#include "editor/PluginFolders.h"
#include "editor/TarquelVR5812AudioProcessorEditor.h"
#include "editor/widgets/ArtworkImage.h"
#include "processor/TarquelVR5812AudioProcessor.h"

#include <TarquelArtwork.h>

#include "EditorFolderFixture.h"
#include "StandInOpener.h"
#include "tests/FileSnapshot.h"
#include "tests/TimeLimit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using Processor = TarquelVR5812AudioProcessor;
using Editor = TarquelVR5812AudioProcessorEditor;

// Whether an alert shows the error icon (icon 4, 325 pixels wide; the warning is 326).
struct AlertIcon : public VornelAlertComponent
{
    // Deriving from VornelAlertComponent is what lets this form a pointer to the protected
    // iconImage_. That member pointer belongs to the base, so it applies to any alert and reads
    // the image without the alert having to expose it.
    static const juce::Image& of (const VornelAlertComponent& alert)
    {
        return alert.*(&AlertIcon::iconImage_);
    }
};

// An alert with no icon set has a null image of width 0, so it counts as not showing the error
// icon.
bool errorIconShownBy (const VornelAlertComponent& alert)
{
    return AlertIcon::of (alert).getWidth() == 325;
}

// Pixels of a component drawn on its own, to tell which strip a widget shows.
bool drawsFrameOf (juce::Component& component, const juce::Image& strip, int frame)
{
    // includeChildren is false and the scale is 1, so only the component's own paint is compared,
    // one pixel to one pixel. The strip stacks its frames vertically, each one component-height
    // tall: for a 25-pixel-high button, frame 1 is compared with strip rows 25 to 49. A single
    // differing ARGB value means another frame or strip.
    const auto snapshot = component.createComponentSnapshot (component.getLocalBounds(), false, 1.0f);
    const auto h = component.getHeight();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < component.getWidth(); ++x)
            if (snapshot.getPixelAt (x, y).getARGB() != strip.getPixelAt (x, frame * h + y).getARGB())
                return false;
    return true;
}

// An opaque component must cover every pixel of its bounds, or the framework shows garbage there.
bool coversItselfOpaquely (juce::Component& component)
{
    // A component that does not declare itself opaque fails at once, because that flag is what
    // lets the framework skip painting behind it.
    if (!component.isOpaque())
        return false;

    // Children are left out of the snapshot, so the component's own paint must fill every pixel.
    // Any alpha below 0xff fails.
    const auto snapshot = component.createComponentSnapshot (component.getLocalBounds(), false, 1.0f);
    for (int y = 0; y < snapshot.getHeight(); ++y)
        for (int x = 0; x < snapshot.getWidth(); ++x)
            if (snapshot.getPixelAt (x, y).getAlpha() != 0xff)
                return false;
    return true;
}

// Whether anything opened or read a file (links followed) since the watch began, as the kernel
// saw it.
class OpenWatch
{
public:
    // The queue is non-blocking, so opened() returns at once when nothing is queued. If creating
    // the queue fails, queue_ is negative and no watch is tried, so watching() is false and the
    // case stops at its ASSERT.
    explicit OpenWatch (const juce::File& file)
        : queue_ (::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC))
        , watch_ (queue_ < 0
                      ? -1
                      : ::inotify_add_watch (queue_, file.getFullPathName().toRawUTF8(), IN_OPEN | IN_ACCESS))
    {
    }
    // Closing the inotify descriptor also drops its watch, so the destructor needs no
    // inotify_rm_watch.
    ~OpenWatch()
    {
        if (queue_ >= 0)
            ::close (queue_);
    }
    // Copying is disabled so that the descriptor is closed exactly once.
    OpenWatch (const OpenWatch&) = delete;
    OpenWatch& operator= (const OpenWatch&) = delete;

    bool watching() const noexcept { return watch_ >= 0; }

    // The kernel queues the events as the file is opened, so this needs no waiting.
    bool opened() const
    {
        // The buffer is aligned for inotify_event and holds at least one event. On an empty
        // non-blocking queue, read returns -1, so only a queued event makes the result true.
        // Reading consumes the events, so a second call sees only later opens.
        alignas (inotify_event) char events[4096];
        return ::read (queue_, events, sizeof (events)) > 0;
    }

private:
    // Both are -1 when their call failed.
    int queue_, watch_;
};

// The copy button's strip for channel A; the tests compare its frame 0 through drawsFrameOf.
const juce::Image copyAToB()
{
    return loadArtwork (Artwork::ab_copy_a_to_b_png, Artwork::ab_copy_a_to_b_pngSize);
}
// The copy button's strip for channel B, compared in the same way.
const juce::Image copyBToA()
{
    return loadArtwork (Artwork::ab_copy_b_to_a_png, Artwork::ab_copy_b_to_a_pngSize);
}

// Builds an event at the component's centre from the main mouse source, as if it were pressed
// there at this instant. The press and the event share position and time, the four pen values are
// zero, and no drag happened. Only the click count and the modifiers vary: 2 for a double-click,
// or alt with the left button for a single press.
juce::MouseEvent mouseEventOn (juce::Component& component, int clicks, juce::ModifierKeys mods = {})
{
    const auto centre = component.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    return {juce::Desktop::getInstance().getMainMouseSource(),
            centre,
            mods,
            juce::MouseInputSource::defaultPressure,
            0.0f,
            0.0f,
            0.0f,
            0.0f,
            &component,
            &component,
            now,
            centre,
            now,
            clicks,
            false};
}

// Over the temporary folders; a stand-in opener records what reaches the desktop, so no
// program of the user's starts.
class EditorTest : public EditorFolderFixture
{
protected:
    // The fixture's SetUp runs first so that root_ exists for the opener. An opener that fails to
    // install stops the test before anything can reach the real desktop.
    void SetUp() override
    {
        EditorFolderFixture::SetUp();
        opener_ = std::make_unique<StandInOpener> (root_);
        ASSERT_TRUE (opener_->install());
    }

    // Editors are closed before the processors are cleared, because close calls into the editor's
    // processor. Taking the last editor each time empties the array, since every close removes
    // one. The opener goes before the fixture removes the temporary home it was installed under.
    void TearDown() override
    {
        while (!editors_.isEmpty())
            close (*editors_.getLast());
        processors_.clear();
        opener_.reset();
        EditorFolderFixture::TearDown();
    }

    // processors_ owns each processor until TearDown. A prepared one runs at 44.1 kHz with
    // 256-sample blocks. The settings test passes false, so that its opening starts from an
    // unprepared processor.
    Processor& makeProcessor (bool prepared = true)
    {
        auto& p = *processors_.add (new Processor());
        if (prepared)
            p.prepareToPlay (44100.0, 256);
        return p;
    }

    // An editor in a window of its own, as a host shows it; the test drives its refresh ticks.
    Editor& open (Processor& p)
    {
        // An editor that already exists is returned instead of a new one being made. Its timer is
        // stopped so that a refresh tick happens only when the test calls timerCallback.
        // addToDesktop gives it a real window, which isShowing confirms only when a display is
        // present.
        auto* editor = dynamic_cast<Editor*> (p.createEditorIfNeeded());
        EXPECT_NE (editor, nullptr);
        editor->stopTimer();
        editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor->setVisible (true);
        EXPECT_TRUE (editor->isShowing()) << "needs a display (run under xvfb-run)";
        editors_.add (editor);
        return *editor;
    }

    // Closes as a host does: the processor lets go of the editor, then it is deleted.
    void close (Editor& editor)
    {
        // The processor is told first, and then removeObject deletes the editor, because editors_
        // owns it.
        editor.getAudioProcessor()->editorBeingDeleted (&editor);
        editors_.removeObject (&editor);
    }

    // Opens an editor and lets the ticks after opening settle.
    Editor& openSettled (Processor& p)
    {
        // Four ticks take up whatever the editor still adopts in the ticks after opening; the
        // program-change test shows a late name taken in the two ticks after the first. Tests that
        // need the raw state after opening use open instead.
        auto& editor = open (p);
        for (int i = 0; i < 4; ++i)
            editor.timerCallback();
        return editor;
    }

    static juce::File writePreset (Processor& p, const juce::String& relativePath,
                                   const juce::String& version = "1.0")
    {
        // The document holds the processor's current values, so the file stores whatever the test
        // last set. presetVersion is overwritten so that a test can write a preset from a newer
        // version, for example "1.1". The relative path may name subfolders, which are created
        // first.
        auto document = p.createPatch (true);
        document->getChildByName ("Properties")->setAttribute ("presetVersion", version);
        const auto file = PluginFolders::userPresetFolder().getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (document->writeTo (file));
        return file;
    }

    // Goes through setValueNotifyingHost, the same path host automation takes, so editor and
    // processor see it as a change from outside.
    static void setValue (Processor& p, int index, float normalised)
    {
        p.getParameterObject (index)->setValueNotifyingHost (normalised);
    }

    // The normalised value, as the parameter holds it.
    static float valueOf (Processor& p, int index) { return p.getParameterObject (index)->getValue(); }

    // A missing file reads as an empty string, which matches neither expected text.
    static juce::String settingsText() { return PluginFolders::settingsFile().loadFileAsString(); }

    // Records what the editor hands to the desktop instead of starting a program.
    std::unique_ptr<StandInOpener> opener_;
    // Open editors, in opening order; close removes and deletes them.
    juce::OwnedArray<Editor> editors_;
    // Every processor a test made, kept until TearDown so that an editor never outlives its
    // processor.
    juce::OwnedArray<Processor> processors_;
};

// The exact text the editor writes on close when no copy is recorded, CRLF line endings included.
// Tests compare settingsText with it character by character.
const char* const settingsFalse =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<vornelPluginProperty>\r\n"
    "  <PresetProperties v100Copied=\"false\"/>\r\n</vornelPluginProperty>\r\n";
// The same file as written once a factory copy has been recorded.
const char* const settingsTrue =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<vornelPluginProperty>\r\n"
    "  <PresetProperties v100Copied=\"true\"/>\r\n</vornelPluginProperty>\r\n";
} // namespace

//==============================================================================
TEST_F (EditorTest, BuildsTheFrontPanelInOrderAtItsFixedBounds)
{
    // The window size is fixed at 325 by 500 and cannot be resized, so every bound below is
    // absolute.
    auto& editor = open (makeProcessor());
    EXPECT_EQ (editor.getWidth(), 325);
    EXPECT_EQ (editor.getHeight(), 500);
    EXPECT_FALSE (editor.isResizable());

    // One child in z-order: its name, its bounds within the editor and whether it shows at
    // opening.
    struct Expected
    {
        const char* name;
        juce::Rectangle<int> bounds;
        bool visible;
    };
    // The order is the children's z-order. The four hidden overlays come last and each covers the
    // whole 325 by 500 editor, so whichever is shown lies above the front panel.
    const Expected expected[] = {
        {"fileButton_", {6, 3, 58, 26}, true},
        {"presetDecButton_", {263, 3, 29, 26}, true},
        {"presetIncButton_", {292, 3, 29, 26}, true},
        {"presetMenu_", {67, 3, 192, 26}, true},
        {"inputMeter_", {5, 36, 77, 16}, true},
        {"inputPeak_", {75, 36, 7, 16}, true},
        {"abButton_", {92, 35, 62, 23}, true},
        {"abCopyButton_", {163, 30, 75, 25}, true},
        {"bypassButton_", {222, 400, 90, 99}, true},
        {"inputVolKnob_", {22, 66, 41, 42}, true},
        {"distortionKnob_", {17, 176, 96, 95}, true},
        {"toneKnob_", {113, 176, 96, 95}, true},
        {"levelKnob_", {209, 176, 96, 95}, true},
        {"dryWetKnob_", {263, 66, 41, 42}, true},
        {"distortionTypeKnob_", {12, 301, 113, 125}, true},
        {"type1ShortcutButton_", {130, 288, 54, 11}, true},
        {"type2ShortcutButton_", {130, 305, 43, 11}, true},
        {"type3ShortcutButton_", {130, 323, 31, 11}, true},
        {"type4ShortcutButton_", {130, 340, 40, 11}, true},
        {"type5ShortcutButton_", {130, 358, 26, 11}, true},
        {"oversampling1xButton_", {100, 107, 21, 14}, true},
        {"oversampling2xButton_", {135, 107, 21, 14}, true},
        {"oversampling4xButton_", {170, 107, 21, 14}, true},
        {"oversampling8xButton_", {205, 107, 21, 14}, true},
        {"aboutShowButton_", {15, 425, 109, 58}, true},
        {"aboutContainer_", {0, 0, 325, 500}, false},
        {"savePresetBrowser_", {0, 0, 325, 500}, false},
        {"overwritePresetComponent_", {0, 0, 325, 500}, false},
        {"alert_", {0, 0, 325, 500}, false},
    };

    // ASSERT rather than EXPECT, so that the loop never indexes past the table when the count
    // differs.
    ASSERT_EQ (editor.getNumChildComponents(), (int)std::size (expected));
    for (int i = 0; i < editor.getNumChildComponents(); ++i)
    {
        const auto* c = editor.getChildComponent (i);
        EXPECT_EQ (c->getName(), expected[i].name) << i;
        EXPECT_EQ (c->getBounds(), expected[i].bounds) << expected[i].name;
        EXPECT_EQ (c->isVisible(), expected[i].visible) << expected[i].name;
    }

    // The type knob moves in quarters, matching the type values these tests use (0.25, 0.75 and
    // 1.0).
    EXPECT_EQ (child<juce::Slider> (editor, "distortionTypeKnob_").getInterval(), 0.25);
    EXPECT_EQ (child<juce::Label> (editor, "presetMenu_").findColour (juce::Label::textColourId),
               juce::Colours::black);
    // The first and last LEDs are checked for radio group 40; a shared group is what turns the lit
    // LED off when another is chosen.
    for (auto* name : {"oversampling1xButton_", "oversampling8xButton_"})
        EXPECT_EQ (child<juce::Button> (editor, name).getRadioGroupId(), 40);

    // Opaque artwork: neither the host's window behind the editor nor the front panel behind the
    // about picture needs painting.
    EXPECT_TRUE (coversItselfOpaquely (editor));

    // The about panel is hidden at opening, so it is shown before its label and its opacity are
    // checked.
    editor.showAbout();
    auto& about = child (editor, "aboutContainer_");
    EXPECT_TRUE (about.isVisible());
    EXPECT_EQ (child<juce::Label> (about, "versionLabel_").getText(), "1.1.0 (64bit)");
    EXPECT_TRUE (coversItselfOpaquely (about));
}

TEST_F (EditorTest, InitialStateFollowsTheCurrentProgram)
{
    // Channel 1 starts as a copy of channel 0, so only the four values set below tell the channels
    // apart.
    auto& p = makeProcessor();
    auto& program = p.getCurrentProgramRecord();
    for (int i = 0; i < Processor::numParameters; ++i)
        program.setValue (1, i, program.getValue (0, i));
    program.setValue (1, Processor::onBypassIndex, 0.0f);
    // 2/3 on the four-step oversampling parameter selects the third step (0, 1/3, 2/3, 1), so the
    // 4x LED alone should be lit.
    program.setValue (1, Processor::oversamplingIndex, 2.0f / 3.0f);
    program.setValue (1, Processor::distortionTypeIndex, 0.75f);
    program.setValue (1, Processor::toneIndex, 0.125f);
    // Channel B is made active before setCurrentProgram(0), so the program plays B's values when
    // the editor opens.
    program.setActiveChannel (1);
    p.setCurrentProgram (0);

    auto& editor = open (p);
    EXPECT_TRUE (child<juce::Button> (editor, "abButton_").getToggleState());
    EXPECT_TRUE (drawsFrameOf (child (editor, "abCopyButton_"), copyBToA(), 0));
    // onBypass at 0 leaves the footswitch off.
    EXPECT_FALSE (child<juce::Button> (editor, "bypassButton_").getToggleState());
    EXPECT_DOUBLE_EQ (child<juce::Slider> (editor, "toneKnob_").getValue(), 0.125);
    EXPECT_DOUBLE_EQ (child<juce::Slider> (editor, "distortionTypeKnob_").getValue(), 0.75);

    const std::pair<const char*, bool> leds[] = {{"oversampling1xButton_", false},
                                                 {"oversampling2xButton_", false},
                                                 {"oversampling4xButton_", true},
                                                 {"oversampling8xButton_", false}};
    for (const auto& [name, lit] : leds)
        EXPECT_EQ (child<juce::Button> (editor, name).getToggleState(), lit) << name;

    // Opening on channel A shows the A-to-B copy button.
    close (editor);
    // The editor reads the active channel when it is built, so the switch to A needs a fresh
    // editor.
    program.setActiveChannel (0);
    auto& onA = open (p);
    EXPECT_FALSE (child<juce::Button> (onA, "abButton_").getToggleState());
    EXPECT_TRUE (drawsFrameOf (child (onA, "abCopyButton_"), copyAToB(), 0));
}

//==============================================================================
TEST_F (EditorTest, SettingsFileIsReadLenientlyAndRewrittenOnClose)
{
    // One settings-file text and whether the flag in it reads as an already recorded copy.
    struct Case
    {
        const char* what;
        const char* text; // nullptr: no settings file
        bool readsAsCopied;
    };
    const Case cases[] = {
        {"no file", nullptr, false},
        {"written flag true", settingsTrue, true},
        {"written flag false", settingsFalse, false},
        {"yes", "<vornelPluginProperty><PresetProperties v100Copied=\"yes\"/></vornelPluginProperty>", true},
        {"leading blanks, 1",
         "<vornelPluginProperty><PresetProperties v100Copied=\"  1\"/></vornelPluginProperty>", true},
        {"T", "<vornelPluginProperty><PresetProperties v100Copied=\"T\"/></vornelPluginProperty>", true},
        {"no", "<vornelPluginProperty><PresetProperties v100Copied=\"no\"/></vornelPluginProperty>", false},
        {"attribute missing", "<vornelPluginProperty><PresetProperties/></vornelPluginProperty>", false},
        {"element in lower case",
         "<vornelPluginProperty><presetproperties v100Copied=\"yes\"/></vornelPluginProperty>", true},
        // Names other than ours are refused, and so are ours in other letter case but for the
        // element read whatever its case: the file is unreadable.
        {"attribute in another case",
         "<vornelPluginProperty><PresetProperties V100COPIED=\"true\"/></vornelPluginProperty>", false},
        {"root in another case",
         "<VORNELPLUGINPROPERTY><PresetProperties v100Copied=\"yes\"/></VORNELPLUGINPROPERTY>", false},
        {"another root", "<other><PresetProperties v100Copied=\"yes\"/></other>", false},
        {"other element only", "<vornelPluginProperty><Other v100Copied=\"true\"/></vornelPluginProperty>",
         false},
        {"not XML", "v100Copied=true", false},
        {"empty file", "", false},
    };

    // Each case clears the user presets and the whole settings folder, so the copy and the
    // rewritten file come from this case alone.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PluginFolders::userPresetFolder().deleteRecursively();
        PluginFolders::settingsFile().getParentDirectory().deleteRecursively();
        // A new session changes the settings path, so the per-file memory of an earlier copy
        // cannot hide this case's reading.
        startNewSession(); // each case opens as a new host session would
        if (c.text != nullptr)
        {
            // create makes the folders down to the file; replaceWithText then writes the case's
            // exact bytes, the empty string included.
            PluginFolders::settingsFile().create();
            PluginFolders::settingsFile().replaceWithText (c.text);
        }

        // A factory set shows whether the flag read as copied: a copy happens only when it did not.
        const auto factory = PluginFolders::factoryPresetFolder().getChildFile ("Factory.tvrp");
        // An empty factory preset is enough: only its arrival in the user folder is checked.
        factory.create();

        // The processor is left unprepared, so the opening alone reads the flag and copies.
        auto& editor = open (makeProcessor (false));
        // The preset appears exactly when the flag did not read as copied.
        EXPECT_EQ (PluginFolders::userPresetFolder().getChildFile ("Factory.tvrp").existsAsFile(),
                   !c.readsAsCopied);
        close (editor);

        // Closing writes true in every case: either the flag already read as copied, or the
        // factory preset was just copied.
        EXPECT_EQ (settingsText(), settingsTrue);
    }
}

TEST_F (EditorTest, WithoutSettingsOrFactoryPresetsOpensCopiesNothingAndRecordsFalse)
{
    // A fresh temporary HOME has no settings folder yet.
    ASSERT_FALSE (PluginFolders::settingsFile().getParentDirectory().exists());

    auto& editor = open (makeProcessor());
    // With no factory presets the opening neither copies nor creates the user folder.
    EXPECT_FALSE (PluginFolders::userPresetFolder().exists());
    close (editor);

    // Closing still writes the file, with the flag false, and still leaves the user folder absent.
    EXPECT_EQ (settingsText(), settingsFalse);
    EXPECT_FALSE (PluginFolders::userPresetFolder().exists());
}

TEST_F (EditorTest, FactoryPresetsAreCopiedOverUserPresetsUntilACopyIsRecorded)
{
    // Lead.tvrp exists on both sides, Soft.tvrp only in a factory subfolder and Own.tvrp only
    // among the user's presets.
    const auto factory = PluginFolders::factoryPresetFolder();
    const auto user = PluginFolders::userPresetFolder();
    ASSERT_TRUE (writeText (factory.getChildFile ("Lead.tvrp"), "factory"));
    ASSERT_TRUE (writeText (factory.getChildFile ("Clean").getChildFile ("Soft.tvrp"), "factory soft"));
    ASSERT_TRUE (writeText (user.getChildFile ("Lead.tvrp"), "mine"));
    ASSERT_TRUE (writeText (user.getChildFile ("Own.tvrp"), "own"));

    // A settings file that still says false: the copy runs and replaces same-named presets.
    PluginFolders::settingsFile().create();
    // create makes the settings folder first; the flag then reads as not copied.
    PluginFolders::settingsFile().replaceWithText (settingsFalse);
    // Opening and closing at once is enough: the copy happens at opening and the flag is written
    // at closing.
    close (open (makeProcessor()));
    // The factory version replaced the user's same-named preset.
    EXPECT_EQ (user.getChildFile ("Lead.tvrp").loadFileAsString(), "factory");
    EXPECT_EQ (user.getChildFile ("Clean").getChildFile ("Soft.tvrp").loadFileAsString(), "factory soft");
    // A user preset with no factory namesake is left alone.
    EXPECT_EQ (user.getChildFile ("Own.tvrp").loadFileAsString(), "own");
    EXPECT_EQ (settingsText(), settingsTrue);

    // Recorded: the user's own edits stay from now on.
    ASSERT_TRUE (writeText (user.getChildFile ("Lead.tvrp"), "edited"));
    close (open (makeProcessor()));
    EXPECT_EQ (user.getChildFile ("Lead.tvrp").loadFileAsString(), "edited");
}

TEST_F (EditorTest, FallbackSetServesOnlyAUserWithoutAPresetFolder)
{
    // The fallback set is separate from the factory folder, which stays empty here.
    const auto fallback = PluginFolders::fallbackFactoryPresetFolder();
    const auto user = PluginFolders::userPresetFolder();
    ASSERT_TRUE (writeText (fallback.getChildFile ("All.tvrp"), "all"));

    // An existing preset folder gets nothing.
    ASSERT_TRUE (user.createDirectory().wasOk());
    close (open (makeProcessor()));
    EXPECT_FALSE (user.getChildFile ("All.tvrp").exists());
    // With nothing copied, the flag stays false.
    EXPECT_EQ (settingsText(), settingsFalse);

    // No preset folder: the fallback set is copied, yet not recorded as the factory copy...
    ASSERT_TRUE (user.deleteRecursively());
    close (open (makeProcessor()));
    EXPECT_EQ (user.getChildFile ("All.tvrp").loadFileAsString(), "all");
    // The flag stays false, so a later factory copy is still pending.
    EXPECT_EQ (settingsText(), settingsFalse);

    // ...and the next opening finds the folder and copies nothing more.
    ASSERT_TRUE (user.getChildFile ("All.tvrp").deleteFile());
    close (open (makeProcessor()));
    EXPECT_FALSE (user.getChildFile ("All.tvrp").exists());
}

//==============================================================================
TEST_F (EditorTest, ControlsWriteTheirParameters)
{
    auto& p = makeProcessor();
    auto& editor = openSettled (p);

    // Calls onClick directly, as a click would, without changing the button's toggle state.
    const auto click = [&] (const char* name) { child<juce::Button> (editor, name).onClick(); };
    // A radio button is always set on, as clicking it does; any other button flips. Synchronous
    // notification runs the editor's listeners before the next line.
    const auto toggle = [&] (const char* name)
    {
        auto& button = child<juce::Button> (editor, name);
        button.setToggleState (button.getRadioGroupId() != 0 || !button.getToggleState(),
                               juce::sendNotificationSync);
    };

    // Type labels and the type selector.
    click ("type4ShortcutButton_");
    // Type 4 writes the parameter as "Metal", 0.75 as the knob later shows.
    EXPECT_EQ (p.getParameterObject (Processor::distortionTypeIndex)->getCurrentValueAsText(), "Metal");
    // The shortcut writes only the parameter; the knob shows the new type after the next tick.
    editor.timerCallback();
    EXPECT_DOUBLE_EQ (child<juce::Slider> (editor, "distortionTypeKnob_").getValue(), 0.75);
    // Turning the knob to 0.25 writes "Heavy" at once, without a tick.
    child<juce::Slider> (editor, "distortionTypeKnob_").setValue (0.25, juce::sendNotificationSync);
    EXPECT_EQ (p.getParameterObject (Processor::distortionTypeIndex)->getCurrentValueAsText(), "Heavy");

    // Knobs write their value narrowed to float.
    child<juce::Slider> (editor, "distortionKnob_").setValue (0.123456789, juce::sendNotificationSync);
    // 0.123456789 is 3.2e-6 from 0.12346, so this check holds only if the stored value ends within
    // 1e-6 of 0.12346.
    EXPECT_NEAR (valueOf (p, Processor::distortionIndex), 0.12346f, 1.0e-6f);

    // Oversampling: a click on the lit LED keeps it lit and changes nothing.
    toggle ("oversampling8xButton_");
    // The previous setting is not checked, so this step only establishes 8x as lit.
    EXPECT_EQ (p.getParameterObject (Processor::oversamplingIndex)->getCurrentValueAsText(), "8 x");
    // In a radio group, toggle sets the LED on again rather than off.
    toggle ("oversampling8xButton_");
    EXPECT_TRUE (child<juce::Button> (editor, "oversampling8xButton_").getToggleState());
    EXPECT_EQ (p.getParameterObject (Processor::oversamplingIndex)->getCurrentValueAsText(), "8 x");
    toggle ("oversampling2xButton_");
    EXPECT_EQ (p.getParameterObject (Processor::oversamplingIndex)->getCurrentValueAsText(), "2 x");
    // Choosing 2x turns the 8x LED off through the radio group.
    EXPECT_FALSE (child<juce::Button> (editor, "oversampling8xButton_").getToggleState());

    // Footswitch: the host turns the effect off, the next tick shows it, a click turns it on.
    setValue (p, Processor::onBypassIndex, 0.0f);
    editor.timerCallback();
    EXPECT_FALSE (child<juce::Button> (editor, "bypassButton_").getToggleState());
    // A click on the footswitch flips the parameter to 1, and a second click back to 0.
    toggle ("bypassButton_");
    EXPECT_NEAR (valueOf (p, Processor::onBypassIndex), 1.0f, 1.0e-6f);
    toggle ("bypassButton_");
    EXPECT_NEAR (valueOf (p, Processor::onBypassIndex), 0.0f, 1.0e-6f);
}

TEST_F (EditorTest, DoubleClickResetsAKnobToItsOwnValue)
{
    auto& p = makeProcessor();
    auto& editor = openSettled (p);

    struct Case
    {
        const char* knob;
        int parameter;
        float reset;
    };
    // Each knob resets to its own value: dry/wet to 1.0, level to 0.5.
    for (const auto& c :
         {Case{"dryWetKnob_", Processor::dryWetIndex, 1.0f}, Case{"levelKnob_", Processor::levelIndex, 0.5f}})
    {
        SCOPED_TRACE (c.knob);
        auto& knob = child<juce::Slider> (editor, c.knob);
        // 0.2 is far from both reset values, so a reset shows as a change.
        knob.setValue (0.2, juce::sendNotificationSync);
        ASSERT_NEAR (valueOf (p, c.parameter), 0.2f, 1.0e-6f);

        // The reset is one gesture for the host, begun before the value and ended after it.
        struct Gestures : juce::AudioProcessorParameter::Listener
        {
            // Parameter notifications in the order they arrived.
            juce::StringArray events;
            void parameterValueChanged (int, float) override { events.add ("value"); }
            void parameterGestureChanged (int, bool starting) override
            {
                events.add (starting ? "begin" : "end");
            }
        } gestures;
        auto& parameter = *p.getParameterObject (c.parameter);
        // The listener is attached only around the double-click, so nothing else lands in events.
        parameter.addListener (&gestures);
        // Calls the handler directly with a two-click event at the knob's centre.
        knob.mouseDoubleClick (mouseEventOn (knob, 2));
        parameter.removeListener (&gestures);
        EXPECT_NEAR (valueOf (p, c.parameter), c.reset, 1.0e-6f);
        // One gesture is expected: begin, the single value change, then end.
        EXPECT_EQ (gestures.events.joinIntoString (" "), "begin value end");

        // Alt with a single click does the same.
        knob.setValue (0.2, juce::sendNotificationSync);
        // A single press with alt and the left button held must reset just as the double-click
        // did.
        knob.mouseDown (mouseEventOn (
            knob, 1,
            juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier)));
        EXPECT_NEAR (valueOf (p, c.parameter), c.reset, 1.0e-6f);
    }
}

TEST_F (EditorTest, ValueChangesMarkThePresetModifiedAtTheNextTick)
{
    auto& p = makeProcessor();
    // The preset stores the values current at this point.
    writePreset (p, "Clean.tvrp");
    // The label shows the name without its extension, "Clean".
    p.setCurrentPresetName ("Clean.tvrp");

    struct Case
    {
        const char* what;
        // Changes the tone to the value given, either through the editor's knob or as the host
        // would.
        std::function<void (Editor&, double)> change;
    };
    const Case cases[] = {
        {"the user turns a knob", [] (Editor& e, double v)
         { child<juce::Slider> (e, "toneKnob_").setValue (v, juce::sendNotificationSync); }},
        {"host automation", [&p] (Editor&, double v) { setValue (p, Processor::toneIndex, (float)v); }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts from 0.5, the value the second step calls the preset's.
        setValue (p, Processor::toneIndex, 0.5f);
        auto& editor = openSettled (p);
        auto& name = child<juce::Label> (editor, "presetMenu_");
        ASSERT_EQ (name.getText(), "Clean");

        c.change (editor, 0.3);
        // The change alone does not touch the label; only the next tick marks it.
        EXPECT_EQ (name.getText(), "Clean");
        editor.timerCallback();
        EXPECT_EQ (name.getText(), "Clean*");
        // The knob also shows the host's value after the tick.
        EXPECT_NEAR (child<juce::Slider> (editor, "toneKnob_").getValue(), 0.3, 1.0e-6);

        // Back to the preset's value: the marker stays.
        c.change (editor, 0.5);
        // Two ticks, so that a marker cleared on a later tick would show.
        editor.timerCallback();
        editor.timerCallback();
        EXPECT_EQ (name.getText(), "Clean*");
        EXPECT_NEAR (child<juce::Slider> (editor, "toneKnob_").getValue(), 0.5, 1.0e-6);
        close (editor);
    }
}

TEST_F (EditorTest, HostProgramChangeRefreshesEveryControlAndResendsTheName)
{
    auto& p = makeProcessor();
    auto& editor = openSettled (p);
    auto& name = child<juce::Label> (editor, "presetMenu_");

    // Program 3's channel 1 is filled one value per parameter. The checks below give the order:
    // bypass, input volume, type, distortion, tone, level, dry/wet and oversampling.
    auto& program = p.getProgram (3);
    const float values[] = {0.0f, 0.25f, 1.0f, 0.125f, 0.375f, 0.625f, 0.875f, 1.0f / 3.0f};
    for (int i = 0; i < Processor::numParameters; ++i)
        program.setValue (1, i, values[i]);
    // No file of that name is written, so the name will show as modified.
    program.setPresetPath (1, "Crunch.tvrp");
    program.setActiveChannel (1);

    // The switch happens on the processor alone; the editor learns of it at its next tick.
    p.setCurrentProgram (3);
    editor.timerCallback();

    EXPECT_FALSE (child<juce::Button> (editor, "bypassButton_").getToggleState());
    EXPECT_DOUBLE_EQ (child<juce::Slider> (editor, "inputVolKnob_").getValue(), 0.25);
    EXPECT_DOUBLE_EQ (child<juce::Slider> (editor, "distortionTypeKnob_").getValue(), 1.0);
    EXPECT_DOUBLE_EQ (child<juce::Slider> (editor, "distortionKnob_").getValue(), 0.125);
    EXPECT_DOUBLE_EQ (child<juce::Slider> (editor, "toneKnob_").getValue(), 0.375);
    EXPECT_DOUBLE_EQ (child<juce::Slider> (editor, "levelKnob_").getValue(), 0.625);
    EXPECT_DOUBLE_EQ (child<juce::Slider> (editor, "dryWetKnob_").getValue(), 0.875);
    // 1/3 is the second of the four oversampling steps, so 2x is lit and 1x is not.
    EXPECT_TRUE (child<juce::Button> (editor, "oversampling2xButton_").getToggleState());
    EXPECT_FALSE (child<juce::Button> (editor, "oversampling1xButton_").getToggleState());
    EXPECT_TRUE (child<juce::Button> (editor, "abButton_").getToggleState());
    EXPECT_TRUE (drawsFrameOf (child (editor, "abCopyButton_"), copyBToA(), 0));
    // The name lacks its extension and carries the marker, because the file is missing.
    EXPECT_EQ (name.getText(), "Crunch*"); // no such file
    // The tick consumed the processor's three change flags.
    EXPECT_FALSE (p.valuesChanged_.load() || p.abChanged_.load() || p.programChanged_.load());

    // A name the host gives the program late is still taken in the next two ticks, and then
    // left alone.
    for (const auto* late : {"Late1", "Late2", "Late3"})
    {
        program.setPresetPath (1, juce::String (late) + ".tvrp");
        editor.timerCallback();
    }
    EXPECT_EQ (name.getText(), "Late2*");
}

// One folder scan per program change and per opening, whatever the refresh ticks repeat, and a
// folder link to the whole disk neither stalls the window nor exhausts memory.
TEST_F (EditorTest, ProgramChangesAndOpeningsScanThePresetFolderOnce)
{
    auto& p = makeProcessor();
    const auto folder = PluginFolders::userPresetFolder();
    writePreset (p, "A.tvrp");
    // Program 1's channel 0 names A.tvrp, so switching to it shows "A".
    p.getProgram (1).setPresetPath (0, "A.tvrp");

    // A preset written after a scan is listed only by the next scan.
    const auto scannedItems = [] (Editor& editor)
    { return child<VornelPresetMenu> (editor, "presetMenu_").getNextItemId() - 1; };

    auto& editor = open (p);
    // B.tvrp is written after the opening's scan, so it appears only if something scans again.
    writePreset (p, "B.tvrp");
    for (int i = 0; i < 4; ++i)
        editor.timerCallback();
    EXPECT_EQ (scannedItems (editor), 1) << "the opening scanned again";

    p.setCurrentProgram (1);
    editor.timerCallback();
    // The program change rescanned, and now A and B are listed.
    EXPECT_EQ (scannedItems (editor), 2);
    writePreset (p, "C.tvrp");
    for (int i = 0; i < 4; ++i)
        editor.timerCallback();
    // C.tvrp stays unlisted, because ticks alone never rescan.
    EXPECT_EQ (scannedItems (editor), 2) << "the refresh ticks scanned again";
    EXPECT_EQ (child<juce::Label> (editor, "presetMenu_").getText(), "A");
    close (editor);

    // Removed again before the temporary HOME is cleared, which would follow it.
    const auto everything = folder.getChildFile ("Everything");
    // The link inside the preset folder reaches the whole file system.
    ASSERT_EQ (::symlink ("/", everything.getFullPathName().toRawUTF8()), 0);
    // Destroyed at the end of the test body, before the fixture's TearDown deletes the temporary
    // HOME.
    struct Unlink
    {
        const juce::File& link;
        ~Unlink() { ::unlink (link.getFullPathName().toRawUTF8()); }
    } unlinkLater{everything};
    // Fails the test if the scans below take longer than 20 seconds in all.
    const TimeLimit limit (std::chrono::seconds (20), "scans through a link to /");

    // Every scan stops at its bounds, and the folder's own presets are still listed after
    // whatever the link reached.
    const auto boundedScan = [&scannedItems] (Editor& scanning, const char* what)
    {
        const auto& menu = child<VornelPresetMenu> (scanning, "presetMenu_");
        // Neither the entries visited nor the items listed go past the menu tree's limits.
        EXPECT_LE (menu.getScannedEntries(), VornelOptionMenuTree::maxScannedEntries) << what;
        EXPECT_LE (scannedItems (scanning), VornelOptionMenuTree::maxScannedItems) << what;
        // The last item listed, id next-minus-one, must be "C".
        EXPECT_EQ (menu.getItemName (menu.getNextItemId() - 2), "C") << what;
    };
    // The current program is still 1, so the opening rescans and shows "A".
    auto& linked = openSettled (p);
    EXPECT_EQ (child<juce::Label> (linked, "presetMenu_").getText(), "A");
    boundedScan (linked, "opening");

    // Switching back to program 0 scans again through the link.
    p.setCurrentProgram (0);
    for (int i = 0; i < 4; ++i)
        linked.timerCallback();
    boundedScan (linked, "program change");

    // A preset step scans too, and must keep the same bounds.
    child<juce::Button> (linked, "presetIncButton_").onClick();
    linked.timerCallback();
    boundedScan (linked, "step");
}

//==============================================================================
TEST_F (EditorTest, ABSwitchLoadsTheOtherChannelWithSilenceOnlyWhileSuspended)
{
    auto& p = makeProcessor();
    // Stereo in and out, so processBlock handles the two-channel blocks below.
    p.setPlayConfigDetails (2, 2, 44100.0, 256);
    auto& program = p.getCurrentProgramRecord();
    for (int i = 0; i < Processor::numParameters; ++i)
        program.setValue (1, i, program.getValue (0, i));
    // Channel B is A's copy except for distortion 0.9 and type 1.0.
    program.setValue (1, Processor::distortionIndex, 0.9f);
    program.setValue (1, Processor::distortionTypeIndex, 1.0f);
    // No file is written for channel B, so its name will show as modified.
    program.setPresetPath (1, "Channel B.tvrp");
    writePreset (p, "Channel A.tvrp");
    program.setPresetPath (0, "Channel A.tvrp");

    auto& editor = openSettled (p);
    auto& ab = child<juce::Button> (editor, "abButton_");

    // Feeds a 0.5-amplitude sine through the processor. The block counts as silent only if every
    // output sample is exactly zero.
    const auto blockIsSilent = [&p]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        for (int i = 0; i < 256; ++i)
            for (int ch = 0; ch < 2; ++ch)
                buffer.setSample (ch, i, 0.5f * std::sin (0.05f * (float)i));
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
        return buffer.getMagnitude (0, 256) == 0.0f;
    };

    // The level's listeners hear of the switch once it is done, outside the load's lock: processing
    // has resumed and a block they process plays again.
    struct DuringSwitch : juce::AudioProcessorParameter::Listener
    {
        // Processes one block on each level notification, recording whether it came out silent and
        // whether the processor was suspended at that moment.
        std::function<bool()> silent;
        Processor* processor = nullptr;
        int blocks = 0, silentBlocks = 0, suspended = 0;
        void parameterValueChanged (int, float) override
        {
            ++blocks;
            silentBlocks += silent() ? 1 : 0;
            suspended += processor->isSuspended() ? 1 : 0;
        }
        void parameterGestureChanged (int, bool) override {}
    } during;
    during.silent = blockIsSilent;
    during.processor = &p;

    // Before the switch a block plays, so a silent result later means muting.
    EXPECT_FALSE (blockIsSilent());
    // Flags cleared, so that afterwards they show only what the switch set.
    p.valuesChanged_ = p.programChanged_ = p.abChanged_ = false;
    p.getParameterObject (Processor::levelIndex)->addListener (&during);
    ab.setToggleState (true, juce::sendNotificationSync);
    p.getParameterObject (Processor::levelIndex)->removeListener (&during);

    // Exactly one level notification, heard after the load, while processing is resumed and plays.
    EXPECT_EQ (during.blocks, 1);
    EXPECT_EQ (during.silentBlocks, 0);
    EXPECT_EQ (during.suspended, 0);
    EXPECT_FALSE (p.isSuspended());
    EXPECT_FALSE (blockIsSilent());

    EXPECT_EQ (program.getActiveChannel(), 1);
    EXPECT_NEAR (valueOf (p, Processor::distortionIndex), 0.9f, 1.0e-6f);
    EXPECT_EQ (p.getParameterObject (Processor::distortionTypeIndex)->getCurrentValueAsText(), "Pro");
    // Type 1.0 in quarter steps selects model 4, and the selected model matches the running one.
    EXPECT_EQ (p.getSelectedModelIndex(), 4);
    EXPECT_TRUE (p.areModelsInSync());
    EXPECT_EQ (child<juce::Label> (editor, "presetMenu_").getText(), "Channel B*");
    EXPECT_TRUE (drawsFrameOf (child (editor, "abCopyButton_"), copyBToA(), 0));
    // The switch raises the values and program flags but not the A/B flag.
    EXPECT_TRUE (p.valuesChanged_.load());
    EXPECT_TRUE (p.programChanged_.load());
    EXPECT_FALSE (p.abChanged_.load());

    // And back to A.
    ab.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (program.getActiveChannel(), 0);
    // Channel A's distortion was 0.5.
    EXPECT_NEAR (valueOf (p, Processor::distortionIndex), 0.5f, 1.0e-6f);
    // Channel A's preset file exists with matching values, so no marker.
    EXPECT_EQ (child<juce::Label> (editor, "presetMenu_").getText(), "Channel A");
    EXPECT_TRUE (drawsFrameOf (child (editor, "abCopyButton_"), copyAToB(), 0));
}

TEST_F (EditorTest, ABCopyCopiesValuesButNotNames)
{
    auto& p = makeProcessor();
    auto& program = p.getCurrentProgramRecord();
    program.setPresetPath (0, "A.tvrp");
    program.setPresetPath (1, "B.tvrp");
    auto& editor = openSettled (p);

    // Values are changed on channel A only, so the copy has something to move.
    setValue (p, Processor::levelIndex, 0.8f);
    setValue (p, Processor::oversamplingIndex, 1.0f);
    // Cleared so that the check below shows whether the copy raised any of them.
    p.valuesChanged_ = p.programChanged_ = p.abChanged_ = false;

    child<juce::Button> (editor, "abCopyButton_").onClick();
    for (int i = 0; i < Processor::numParameters; ++i)
        EXPECT_EQ (program.getValue (1, i), program.getValue (0, i)) << i;
    // Only values are copied: B keeps its own preset path and A stays active.
    EXPECT_EQ (program.getPresetPath (1), "B.tvrp");
    EXPECT_EQ (program.getActiveChannel(), 0);
    // What plays has not changed, so no flag is raised.
    EXPECT_FALSE (p.valuesChanged_.load() || p.programChanged_.load() || p.abChanged_.load());

    // Channel B now plays A's values under its own name.
    child<juce::Button> (editor, "abButton_").setToggleState (true, juce::sendNotificationSync);
    EXPECT_NEAR (valueOf (p, Processor::levelIndex), 0.8f, 1.0e-6f);
    // B plays A's values yet keeps its own name, marked because B.tvrp does not exist.
    EXPECT_EQ (child<juce::Label> (editor, "presetMenu_").getText(), "B*");

    // On B the copy goes the other way.
    program.setValue (1, Processor::toneIndex, 0.1f);
    child<juce::Button> (editor, "abCopyButton_").onClick();
    EXPECT_EQ (program.getValue (0, Processor::toneIndex), 0.1f);
}

//==============================================================================
TEST_F (EditorTest, PresetButtonsStepThroughTheFolderAndWrapAround)
{
    // The preset the processor is on, the button pressed and the preset the step must reach.
    struct Case
    {
        const char* what;
        const char* current;
        bool next;
        const char* expected;
    };
    const Case cases[] = {
        {"next on the last wraps to the first", "c.tvrp", true, "Sub/a.tvrp"},
        {"previous on the first wraps to the last", "Sub/a.tvrp", false, "c.tvrp"},
        {"next", "Sub/a.tvrp", true, "b.tvrp"},
        {"previous", "c.tvrp", false, "b.tvrp"},
    };

    auto& p = makeProcessor();
    // Sub/a and b store the tone as it stands; c is written after the tone goes to 0.9, so loading
    // c alone yields 0.9.
    writePreset (p, "Sub/a.tvrp");
    writePreset (p, "b.tvrp");
    setValue (p, Processor::toneIndex, 0.9f);
    writePreset (p, "c.tvrp");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Tone 0.1 before each step, so the value afterwards proves a load happened.
        setValue (p, Processor::toneIndex, 0.1f);
        p.setCurrentPresetName (c.current);
        auto& editor = openSettled (p);
        child<juce::Button> (editor, c.next ? "presetIncButton_" : "presetDecButton_").onClick();

        // The folder order is Sub/a, b, c, and a step past either end wraps.
        EXPECT_EQ (p.getCurrentPresetName(), c.expected);
        EXPECT_NEAR (valueOf (p, Processor::toneIndex), juce::String (c.expected) == "c.tvrp" ? 0.9f : 0.5f,
                     1.0e-6f);
        // The step raises the program flag, and the next tick shows the name.
        EXPECT_TRUE (p.programChanged_.load());
        editor.timerCallback();
        // The label shows the file name without folder or extension, for example "a" for
        // "Sub/a.tvrp".
        EXPECT_EQ (child<juce::Label> (editor, "presetMenu_").getText(),
                   juce::File (PluginFolders::userPresetFolder().getChildFile (c.expected))
                       .getFileNameWithoutExtension());
        close (editor);
    }
}

TEST_F (EditorTest, PresetButtonsOnAnEmptyFolderChangeNothing)
{
    auto& p = makeProcessor();
    // The folder exists but holds no preset.
    PluginFolders::userPresetFolder().createDirectory();
    auto& editor = openSettled (p);
    setValue (p, Processor::toneIndex, 0.25f);

    for (auto* button : {"presetIncButton_", "presetDecButton_"})
    {
        child<juce::Button> (editor, button).onClick();
        // The name stays at its starting "Init.tvrp", the tone is not reloaded and no alert
        // appears.
        EXPECT_EQ (p.getCurrentPresetName(), "Init.tvrp");
        EXPECT_NEAR (valueOf (p, Processor::toneIndex), 0.25f, 1.0e-6f);
        EXPECT_FALSE (child (editor, "alert_").isVisible());
    }
}

TEST_F (EditorTest, PresetFromANewerVersionLoadsAndNamesTheDownloadPage)
{
    auto& p = makeProcessor();
    setValue (p, Processor::levelIndex, 0.75f);
    // The only preset in the folder, stored with level 0.75 and version 1.1.
    writePreset (p, "Sub/New.tvrp", "1.1");
    setValue (p, Processor::levelIndex, 0.5f);
    auto& editor = openSettled (p);

    // From the initial preset, the step reaches Sub/New.tvrp, the only file.
    child<juce::Button> (editor, "presetIncButton_").onClick();

    // A newer preset still loads its values.
    EXPECT_NEAR (valueOf (p, Processor::levelIndex), 0.75f, 1.0e-6f);
    auto& alert = child (editor, "alert_");
    EXPECT_TRUE (alert.isVisible());
    // The alert names the relative path and the download page.
    EXPECT_EQ (panelMessage (alert),
               "\"Sub/New.tvrp\"\nwas made using a newer version of Tarquel VR5812.\n"
               "To use this preset correctly, please install the newest version from: " +
                   juce::String (TARQUEL_DOWNLOAD_PAGE));
}

// A preset that does not load leaves everything showing what plays and says so; the next step
// moves on from it. Nothing is written, and entries that are not small regular files are never
// opened: a pipe would block opening, stepping and comparing, a device or a huge file stall them.
TEST_F (EditorTest, APresetThatDoesNotLoadChangesNothingAndShowsTheError)
{
    // A way to fill the B.tvrp entry, and whether the kernel must see it never opened.
    struct Case
    {
        const char* what;
        std::function<void (const juce::File&)> make;
        bool neverOpened;
    };
    // Returns a maker that writes the given text to the entry.
    const auto text = [] (const char* content)
    { return [content] (const juce::File& file) { ASSERT_TRUE (file.replaceWithText (content)); }; };
    const Case cases[] = {
        {"empty", text (""), false},
        {"not XML", text ("this is no preset"), false},
        {"another device",
         text ("<vornelPatch><Properties deviceProductID=\"com.other.Device\" deviceVersion=\"1.0\" "
               "presetVersion=\"1.0\"><Value property=\"tone\">0.1</Value></Properties></vornelPatch>"),
         false},
        {"document type",
         text ("<!DOCTYPE vornelPatch [<!ENTITY e \"X&e;\">]><vornelPatch "
               "a=\"&e;\"><Properties/></vornelPatch>"),
         false},
        {"named pipe",
         [] (const juce::File& file) { ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0); },
         true},
        // Not watched, as other programs open the device too; reading it would run into the time
        // limit.
        {"link to /dev/zero",
         [] (const juce::File& file)
         { ASSERT_EQ (::symlink ("/dev/zero", file.getFullPathName().toRawUTF8()), 0); },
         false},
        {"50 MB file",
         [] (const juce::File& file)
         {
             // Seeking 50 MiB forward and writing one byte leaves a 52428801-byte file.
             juce::FileOutputStream big (file);
             ASSERT_TRUE (big.openedOk());
             ASSERT_TRUE (big.setPosition (50 * 1024 * 1024));
             big << " ";
         },
         true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto folder = PluginFolders::userPresetFolder();
        // Each case starts from an empty preset folder.
        folder.deleteRecursively (false);
        auto& p = makeProcessor();
        setValue (p, Processor::toneIndex, 0.9f);
        // Sub/A stores tone 0.9 and C stores 0.2, so the folder order is Sub/A, B, C.
        writePreset (p, "Sub/A.tvrp");
        setValue (p, Processor::toneIndex, 0.2f);
        writePreset (p, "C.tvrp");
        c.make (folder.getChildFile ("B.tvrp"));
        // Taken before anything opens, so any write during the case shows as a difference.
        const auto files = snapshotFiles (folder);
        // The watch starts after the entry is made, so making it does not count as an open.
        const OpenWatch watch (folder.getChildFile ("B.tvrp"));
        ASSERT_TRUE (watch.watching());

        p.setCurrentPresetName ("Sub/A.tvrp");
        // 0.33 differs from Sub/A's 0.9, so the name reads "A*".
        setValue (p, Processor::toneIndex, 0.33f);
        // Recorded so that the failed step can be shown to leave the program name alone.
        const auto programName = p.getProgramName (p.getCurrentProgram());
        auto& editor = open (p);
        auto& name = child<juce::Label> (editor, "presetMenu_");
        auto& alert = child<VornelAlertComponent> (editor, "alert_");

        {
            // Bounds the opening ticks and the failed step; a blocked open would end the test here
            // instead of hanging.
            const TimeLimit limit (std::chrono::seconds (10), c.what);
            for (int i = 0; i < 4; ++i)
                editor.timerCallback();
            EXPECT_EQ (name.getText(), "A*");

            // Steps from Sub/A to B, which fails to load.
            child<juce::Button> (editor, "presetIncButton_").onClick();
            for (int i = 0; i < 4; ++i)
                editor.timerCallback();
        }

        // After the failure, the name, the tone, the preset name and the program name all remain
        // as they were before the step.
        EXPECT_EQ (name.getText(), "A*");
        EXPECT_NEAR (valueOf (p, Processor::toneIndex), 0.33f, 1.0e-6f);
        EXPECT_EQ (p.getCurrentPresetName(), "Sub/A.tvrp");
        EXPECT_EQ (p.getProgramName (p.getCurrentProgram()), programName);
        EXPECT_TRUE (alert.isVisible());
        EXPECT_EQ (panelMessage (alert), "Couldn't load the preset!\n\n\"B.tvrp\"");
        EXPECT_TRUE (errorIconShownBy (alert));
        // Hidden so that the next step can show whether it raises the alert again.
        alert.hide();

        // The next step moves on from the preset that failed.
        child<juce::Button> (editor, "presetIncButton_").onClick();
        editor.timerCallback();
        EXPECT_EQ (name.getText(), "C");
        EXPECT_EQ (p.getCurrentPresetName(), "C.tvrp");
        EXPECT_NEAR (valueOf (p, Processor::toneIndex), 0.2f, 1.0e-6f);
        EXPECT_FALSE (alert.isVisible());

        close (editor);

        // Opening on it, with its comparison, shows its name.
        p.setCurrentPresetName ("B.tvrp");
        {
            const TimeLimit limit (std::chrono::seconds (10), c.what);
            auto& onFailed = openSettled (p);
            EXPECT_EQ (child<juce::Label> (onFailed, "presetMenu_").getText().trimCharactersAtEnd ("*"), "B");
            close (onFailed);
        }
        // Only the pipe and the large file must not have been opened. The check reads the queued
        // events, so it covers every step since the watch began.
        EXPECT_FALSE (c.neverOpened && watch.opened());
        // Nothing was created, changed or removed in the folder.
        EXPECT_TRUE (snapshotFiles (folder) == files);
    }
}

//==============================================================================
TEST_F (EditorTest, SavePresetAsksBeforeOverwritingAndOtherwiseOpensTheBrowser)
{
    auto& p = makeProcessor();
    const auto folder = PluginFolders::userPresetFolder();
    auto& editor = openSettled (p);
    auto& browser = child (editor, "savePresetBrowser_");
    auto& overwrite = child (editor, "overwritePresetComponent_");

    // No file of that name (and no preset folder yet): the browser opens on a new folder.
    ASSERT_FALSE (folder.exists());
    // Menu id 1 saves; with no current file of the name, it creates the preset folder and opens
    // the browser.
    editor.handleFileMenu (1);
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_TRUE (browser.isVisible());
    EXPECT_FALSE (overwrite.isVisible());
    close (editor);

    struct Case
    {
        const char* name;
        bool asks;
    };
    // The saved preset lies in a subfolder; Outside.tvrp sits next to the preset folder, outside
    // it.
    writePreset (p, "Sub folder/File.tvrp");
    const auto outside = folder.getSiblingFile ("Outside.tvrp");
    ASSERT_TRUE (writeText (outside, "not a preset"));
    // A directory named like a preset is not a file to overwrite.
    folder.getChildFile ("Folder.tvrp").createDirectory();

    // Only a file inside the folder asks first, whichever slash names it. A directory, an empty
    // name, a path climbing out and an absolute path all go to the browser.
    for (const auto& c : {Case{"Sub folder/File.tvrp", true}, Case{"Sub folder\\File.tvrp", true},
                          Case{"Folder.tvrp", false}, Case{"", false}, Case{"../Outside.tvrp", false},
                          Case{outside.getFullPathName().toRawUTF8(), false}})
    {
        SCOPED_TRACE (c.name);
        p.setCurrentPresetName (c.name);
        auto& e = openSettled (p);
        e.handleFileMenu (1);

        EXPECT_EQ (child (e, "overwritePresetComponent_").isVisible(), c.asks);
        EXPECT_EQ (child (e, "savePresetBrowser_").isVisible(), !c.asks);
        if (c.asks)
        {
            auto& panel = child<VornelOverwriteComponent> (e, "overwritePresetComponent_");
            EXPECT_EQ (panelMessage (panel),
                       "Are you sure you want to overwrite this preset?\n\n\"Sub folder/File.tvrp\"");
            // Both spellings resolve to the same file inside the preset folder.
            EXPECT_EQ (panel.getPresetFile(), folder.getChildFile ("Sub folder/File.tvrp"));
        }
        close (e);
    }
    // No case wrote over the file outside the folder.
    EXPECT_EQ (outside.loadFileAsString(), "not a preset");
}

TEST_F (EditorTest, FileMenuOpensFolderManualAndWebPageOnTheDesktop)
{
    auto& p = makeProcessor();
    auto& editor = openSettled (p);
    auto& alert = child (editor, "alert_");
    const auto folder = PluginFolders::userPresetFolder();
    const auto manual = PluginFolders::userManual();

    // A missing manual is named in full. It, a dismissed menu and an id past the menu's items
    // start nothing: the next request is the first the opener sees.
    editor.handleFileMenu (4);
    EXPECT_TRUE (alert.isVisible());
    EXPECT_EQ (panelMessage (alert),
               "User manual on: \"" + manual.getFullPathName() + "\" is not available.");
    EXPECT_TRUE (manual.getFullPathName().contains ("Vornel/User Manuals/TarquelVR5812 Manual.pdf"));
    // The OK button dismisses the alert.
    child<juce::Button> (alert, "OK").onClick();
    // Id 0, a dismissed menu, and id 6, past the menu's items, do nothing.
    editor.handleFileMenu (0);
    editor.handleFileMenu (6);

    editor.handleFileMenu (3);
    // Id 3 hands the preset folder to the opener, marked as a folder.
    EXPECT_EQ (opener_->received(), "1|" + folder.getFullPathName() + "|folder");
    editor.handleFileMenu (5);
    // Id 5 hands over the web page, marked as no folder.
    EXPECT_EQ (opener_->received(), "1|" TARQUEL_WEB_PAGE "|no folder");
    EXPECT_FALSE (alert.isVisible()) << panelMessage (alert);
    close (editor);

    // Once the manual exists, id 4 opens it with no alert.
    ASSERT_TRUE (manual.create().wasOk());
    auto& again = openSettled (p);
    again.handleFileMenu (4);
    EXPECT_EQ (opener_->received(), "1|" + manual.getFullPathName() + "|no folder");
    EXPECT_FALSE (child (again, "alert_").isVisible());
}

//==============================================================================
TEST_F (EditorTest, MeterFollowsTheSelectedModel)
{
    auto& p = makeProcessor();
    // Stereo, matching the two-channel blocks fed below.
    p.setPlayConfigDetails (2, 2, 44100.0, 256);
    auto& editor = openSettled (p);
    auto& meter = child<VornelImage> (editor, "inputMeter_");
    EXPECT_EQ (meter.getCurrentFrame(), 0);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    // Forty blocks of a 0.9-amplitude sine, 10240 samples, are enough for the meter to leave frame
    // 0 at the next tick.
    for (int block = 0; block < 40; ++block)
    {
        for (int i = 0; i < 256; ++i)
            for (int ch = 0; ch < 2; ++ch)
                buffer.setSample (ch, i, 0.9f * std::sin (0.05f * (float)(block * 256 + i)));
        p.processBlock (buffer, midi);
    }
    editor.timerCallback();
    EXPECT_GT (meter.getCurrentFrame(), 0);
}

namespace
{
// Counts the repaints asked of a component and of its visible children, which the framework
// passes up to it; draws nothing.
struct RepaintCounter : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    // Returning true tells the framework the request was handled; only the count matters.
    bool invalidateAll() override { return ++count > 0; }
    bool invalidate (const juce::Rectangle<int>&) override { return ++count > 0; }
    void releaseResources() override {}
    int count = 0;
};
} // namespace

TEST_F (EditorTest, RefreshTicksRepaintNothingWhileNothingChanges)
{
    auto& p = makeProcessor();
    p.setPlayConfigDetails (2, 2, 44100.0, 256);
    auto& editor = openSettled (p);

    // A steady, lit meter and a name already marked as modified.
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    // A constant 0.5 input holds the meter steady on a lit frame.
    for (int block = 0; block < 40; ++block)
    {
        for (int i = 0; i < 256; ++i)
            for (int ch = 0; ch < 2; ++ch)
                buffer.setSample (ch, i, 0.5f);
        p.processBlock (buffer, midi);
    }
    // The tone change and two ticks mark the name as modified, so later ticks have nothing new to
    // mark.
    setValue (p, Processor::toneIndex, 0.3f);
    editor.timerCallback();
    editor.timerCallback();
    ASSERT_GT (child<VornelImage> (editor, "inputMeter_").getCurrentFrame(), 0);

    // The editor takes ownership of the image and deletes it when it is replaced.
    auto* counter = new RepaintCounter();
    editor.setCachedComponentImage (counter);
    // Zeroed after installation, so only the ticks below count.
    counter->count = 0; // installing it asked for one

    for (int i = 0; i < 10; ++i)
        editor.timerCallback();
    EXPECT_EQ (counter->count, 0) << "idle ticks";

    // A tick told of a change that left every value as it was.
    p.valuesChanged_ = true;
    editor.timerCallback();
    EXPECT_EQ (counter->count, 0) << "values flag without a change";

    // A real change must repaint.
    setValue (p, Processor::toneIndex, 0.6f);
    editor.timerCallback();
    EXPECT_GT (counter->count, 0) << "a real change repaints";

    // Removing the image deletes the counter and restores normal painting.
    editor.setCachedComponentImage (nullptr);
}

TEST_F (EditorTest, TwoInstancesKeepTheirOwnLookWhicheverEditorClosesFirst)
{
    const auto isOurs = [] (juce::LookAndFeel& lf)
    { return dynamic_cast<LookAndFeel_VornelJ5*> (&lf) != nullptr; };

    // Both closing orders, since either editor may be the one that installed the desktop default.
    for (const bool firstClosesFirst : {true, false})
    {
        SCOPED_TRACE (firstClosesFirst ? "first opened closes first" : "last opened closes first");
        auto& first = open (makeProcessor());
        auto& second = open (makeProcessor());
        auto* firstLook = &first.getLookAndFeel();
        auto* secondLook = &second.getLookAndFeel();
        // Each editor has a look of its own, and both are of the plugin's class.
        ASSERT_NE (firstLook, secondLook);
        ASSERT_TRUE (isOurs (*firstLook) && isOurs (*secondLook));

        auto& closing = firstClosesFirst ? first : second;
        auto& staying = firstClosesFirst ? second : first;
        // Taken before the close, so any swap caused by closing the other editor shows.
        auto* stayingLook = &staying.getLookAndFeel();
        close (closing);

        // The staying editor, its children and the desktop default all use a live look of ours.
        EXPECT_EQ (&staying.getLookAndFeel(), stayingLook);
        EXPECT_EQ (&child (staying, "alert_").getLookAndFeel(), stayingLook);
        EXPECT_EQ (&child (staying, "savePresetBrowser_").getChildComponent (0)->getLookAndFeel(),
                   stayingLook);
        EXPECT_EQ (&juce::Desktop::getInstance().getDefaultLookAndFeel(), stayingLook);
        // A valid snapshot shows the staying editor still paints with its look.
        EXPECT_TRUE (staying.createComponentSnapshot (staying.getLocalBounds()).isValid());

        close (staying);
        // After both have closed, the desktop default is no longer one of the plugin's looks.
        EXPECT_FALSE (isOurs (juce::Desktop::getInstance().getDefaultLookAndFeel()));
    }
}

TEST_F (EditorTest, ClosesWithItsPanelsOpen)
{
    auto& p = makeProcessor();
    // One editor per panel: the save browser, the missing-manual alert, the about picture and the
    // overwrite question.
    for (int panel = 0; panel < 4; ++panel)
    {
        auto& editor = openSettled (p);
        switch (panel)
        {
            case 0:
                editor.handleFileMenu (2);
                break; // the save browser with its 200 ms timer
            case 1:
                editor.handleFileMenu (4);
                break; // the missing-manual alert
            case 2:
                editor.showAbout();
                break;
            default:
                writePreset (p, "Open.tvrp");
                p.setCurrentPresetName ("Open.tvrp");
                // A current preset file that exists, so saving asks before overwriting.
                editor.handleFileMenu (1); // the overwrite question
                break;
        }
        // Each panel runs modally, so closing must end its modal state.
        EXPECT_NE (juce::Component::getCurrentlyModalComponent(), nullptr) << panel;
        // 250 ms lets the save browser's 200 ms timer fire before the editor closes.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (250);
        close (editor);
        // No modal component is left behind once the editor is gone.
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr) << panel;
        // With no factory presets, every close writes the flag as false.
        EXPECT_EQ (settingsText(), settingsFalse) << panel;
    }
}
