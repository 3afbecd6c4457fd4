// A new user's first save, as a DAW shows the editor: the built bundle's view in a window of this
// host, a HOME with no Documents folder yet, and only what the X server's pointer and keyboard
// do through XTEST.

#include "HostedEditor.h"
#include "VST3TestHost.h"

#include <gtest/gtest.h>

namespace
{
using namespace hostededitor;

// Editor coordinates of what the test clicks.
const juce::Point<int> fileButton (35, 16);
const juce::Point<int> fileNameBox (187, 340);
const juce::Point<int> saveButton (245, 382);

// FILE, then "Save Preset As..." in the menu, the name typed and SAVE: the preset file must be
// written and the window must show its name.
void saveAsThroughTheWindow (const juce::String& name, bool firstRun, bool clickTheNameBoxFirst)
{
    Pointer pointer;
    TARQUEL_REQUIRE_REAL_EVENTS (pointer);

    const TemporaryHome home;
    ASSERT_FALSE (home.folder().getChildFile ("Documents").exists());
    const auto presetFolder = home.folder().getChildFile ("Documents/Vornel/Presets/TarquelVR5812");
    if (!firstRun)
        ASSERT_TRUE (presetFolder.createDirectory().wasOk());

    auto plugin = VST3TestHost::load();
    ASSERT_NE (plugin, nullptr);
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    {
        HostWindow window (*editor);
        ASSERT_TRUE (window.waitUntilShown (pointer));
        dispatchFor (500);

        pointer.setTarget (window.nativeWindow());
        chooseFromPopupMenu (pointer, window.onScreen (fileButton.x, fileButton.y), 1); // "Save Preset As..."

        if (clickTheNameBoxFirst)
            pointer.click (window.onScreen (fileNameBox.x, fileNameBox.y));
        pointer.type (name);
        dispatchFor (300); // the browser's 200 ms timer lights SAVE
        pointer.click (window.onScreen (saveButton.x, saveButton.y));

        const auto saved = presetFolder.getChildFile (name + ".tvrp");
        EXPECT_TRUE (dispatchUntil ([&] { return saved.existsAsFile(); })) << saved.getFullPathName();
        EXPECT_TRUE (juce::XmlDocument::parse (saved) != nullptr);

        const auto expected = expectedPresetName (name);
        juce::Image shown;
        EXPECT_TRUE (dispatchUntil (
            [&]
            {
                shown = pointer.capture (window.nativeWindow(), presetNameArea + editor->getPosition());
                return differingPixels (shown, expected) == 0;
            }))
            << "the window does not show \"" << name << "\"";
        EXPECT_GT (differingPixels (shown, expectedPresetName (name + "*")), 0);
    }

    plugin->editorBeingDeleted (editor.get());
    editor.reset();
    dispatchFor (50);
}
} // namespace

// No Documents folder yet: the browser opens in the preset folder it has just created, so the
// name is saved there.
TEST (HostedFirstRun, SaveAsFromTheFileMenuSavesIntoANewPresetFolder)
{
    saveAsThroughTheWindow ("First", true, true);
}

// The browser's name box has the keys from the start: the user types without clicking first.
TEST (HostedFirstRun, TypingInTheSaveBrowserReachesTheNameBoxWithoutAClick)
{
    saveAsThroughTheWindow ("Typed", false, false);
}
