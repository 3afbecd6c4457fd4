// The plug-in's editor as a DAW shows it: the built bundle's view embedded in a top-level window
// of this host, played with real pointer events from the X server (XTEST), not with calls into
// its components.
//
// The same test writes the screenshot in the README when TARQUEL_EDITOR_SCREENSHOT names a file:
//   TARQUEL_EDITOR_SCREENSHOT=$PWD/docs/editor.png xvfb-run -a -s "-screen 0 1024x768x24" \
//       build/tests/TarquelHostTests --gtest_filter='HostedEditor.*'

#include "HostedEditor.h"
#include "VST3TestHost.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using namespace hostededitor;

juce::AudioProcessorParameter& parameter (juce::AudioPluginInstance& plugin, const char* name)
{
    const auto index = VST3TestHost::parameterIndex (plugin, name);
    EXPECT_GE (index, 0) << name;
    return *plugin.getParameters()[juce::jmax (0, index)];
}

juce::File artworkFolder()
{
    return juce::File (TARQUEL_ARTWORK_DIR);
}
} // namespace

TEST (HostedEditor, OpensAt325x500AndRealPointerEventsReachThePlugIn)
{
    Pointer pointer;
    TARQUEL_REQUIRE_REAL_EVENTS (pointer);

    const TemporaryHome home;
    auto plugin = VST3TestHost::load();
    ASSERT_NE (plugin, nullptr);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 325);
    EXPECT_EQ (editor->getHeight(), 500);

    {
        HostWindow window (*editor);
        ASSERT_TRUE (window.waitUntilShown (pointer));
        dispatchFor (500); // the view attaches, paints, and its refresh timer settles the controls
        pointer.setTarget (window.nativeWindow());

        EXPECT_EQ (editor->getWidth(), 325);
        EXPECT_EQ (editor->getHeight(), 500);

        // What the X server shows in the window is the plug-in's face: the logo, which no control
        // covers, as in the artwork.
        const auto shot = pointer.capture (window.nativeWindow(), editor->getBounds());
        ASSERT_TRUE (shot.isValid());
        const auto background =
            juce::ImageFileFormat::loadFrom (artworkFolder().getChildFile ("background.png"));
        ASSERT_TRUE (background.isValid());
        const juce::Rectangle<int> logo{18, 430, 102, 50};
        EXPECT_EQ (differingPixels (shot.getClippedImage (logo), background.getClippedImage (logo)), 0);

        if (const char* path = std::getenv ("TARQUEL_EDITOR_SCREENSHOT"))
        {
            juce::File file (path);
            file.deleteFile();
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk()) << path;
            ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (shot, out));
        }

        auto& type = parameter (*plugin, "distortionType");
        auto& oversampling = parameter (*plugin, "oversampling");
        auto& onBypass = parameter (*plugin, "onBypass");
        auto& distortion = parameter (*plugin, "distortion");
        ASSERT_EQ (type.getCurrentValueAsText(), "Classic");
        ASSERT_EQ (onBypass.getValue(), 1.0f);

        // The "Metal" label.
        pointer.click (window.onScreen (150, 345));
        EXPECT_TRUE (dispatchUntil ([&] { return type.getCurrentValueAsText() == "Metal"; }))
            << type.getCurrentValueAsText();

        // The 8x LED.
        pointer.click (window.onScreen (215, 114));
        EXPECT_TRUE (dispatchUntil ([&] { return oversampling.getValue() == 1.0f; }))
            << oversampling.getValue();

        // The footswitch.
        pointer.click (window.onScreen (267, 449));
        EXPECT_TRUE (dispatchUntil ([&] { return onBypass.getValue() == 0.0f; })) << onBypass.getValue();

        // An upward drag on the DISTORTION knob.
        const auto before = distortion.getValue();
        pointer.drag (window.onScreen (65, 240), window.onScreen (65, 190));
        EXPECT_TRUE (dispatchUntil ([&] { return distortion.getValue() > before + 0.1f; }))
            << distortion.getValue();

        // The A/B lever: channel B still holds the opening values, and channel A keeps the
        // ones just played for the way back.
        const auto raised = distortion.getValue();
        const auto onChannel = [&] (const char* typeName, float factor, float on, float drive)
        {
            return dispatchUntil (
                [&]
                {
                    return type.getCurrentValueAsText() == typeName && oversampling.getValue() == factor &&
                           onBypass.getValue() == on && std::abs (distortion.getValue() - drive) < 1.0e-4f;
                });
        };
        pointer.click (window.onScreen (123, 46));
        EXPECT_TRUE (onChannel ("Classic", 0.0f, 1.0f, 0.5f)) << "channel B";
        pointer.click (window.onScreen (123, 46));
        EXPECT_TRUE (onChannel ("Metal", 1.0f, 0.0f, raised)) << "back on channel A";
    }

    plugin->editorBeingDeleted (editor.get());
    editor.reset();
    dispatchFor (50);
}
