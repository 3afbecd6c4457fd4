// Two instances' editors open at once in a host that lends every plug-in window the same run loop,
// as Ardour does and as the framework's VST3 hosting does (one run loop shared by all its plug-in
// windows): closing one editor leaves the other one working, played with real pointer events under
// the window manager.

#include "HostedEditor.h"
#include "VST3TestHost.h"

#include <gtest/gtest.h>

namespace
{
using namespace hostededitor;

// The A/B lever, in the editor's coordinates, and the area it is drawn in.
const juce::Point<int> lever{123, 46};
const juce::Rectangle<int> leverArea{103, 31, 40, 30};
} // namespace

TEST (HostedEditor, ClosingOneOfTwoEditorsLeavesTheOtherWorking)
{
    Pointer pointer;
    TARQUEL_REQUIRE_REAL_EVENTS (pointer);

    const TemporaryHome home;
    auto closing = VST3TestHost::load();
    auto staying = VST3TestHost::load();
    ASSERT_NE (closing, nullptr);
    ASSERT_NE (staying, nullptr);

    std::unique_ptr<juce::AudioProcessorEditor> closingEditor (closing->createEditorIfNeeded());
    std::unique_ptr<juce::AudioProcessorEditor> stayingEditor (staying->createEditorIfNeeded());
    ASSERT_NE (closingEditor, nullptr);
    ASSERT_NE (stayingEditor, nullptr);

    const auto typeIndex = VST3TestHost::parameterIndex (*staying, "distortionType");
    ASSERT_GE (typeIndex, 0);
    auto& type = *staying->getParameters()[typeIndex];

    {
        auto closingWindow = std::make_unique<HostWindow> (*closingEditor);
        HostWindow window (*stayingEditor);
        closingWindow->setTopLeftPosition (240, 240);
        ASSERT_TRUE (closingWindow->waitUntilShown (pointer));
        ASSERT_TRUE (window.waitUntilShown (pointer));
        dispatchFor (500); // both views attach and paint
        pointer.setTarget (window.nativeWindow());

        // The "Metal" label: the editor answers while both are open.
        pointer.click (window.onScreen (150, 345));
        ASSERT_TRUE (dispatchUntil ([&] { return type.getCurrentValueAsText() == "Metal"; }))
            << type.getCurrentValueAsText();

        // The other editor closes: its window and view go, as when a DAW's window changes to
        // generic controls.
        closingWindow.reset();
        closing->editorBeingDeleted (closingEditor.get());
        closingEditor.reset();
        dispatchFor (300);

        // The lever switches to channel B, which still holds the opening type, and is drawn anew.
        const auto before = pointer.capture (window.nativeWindow(), leverArea);
        ASSERT_TRUE (before.isValid());
        pointer.click (window.onScreen (lever.x, lever.y));
        EXPECT_TRUE (dispatchUntil ([&] { return type.getCurrentValueAsText() == "Classic"; }, 10000))
            << "the remaining editor did not answer the click: " << type.getCurrentValueAsText();
        EXPECT_TRUE (dispatchUntil (
            [&] { return differingPixels (pointer.capture (window.nativeWindow(), leverArea), before) > 20; },
            10000))
            << "the remaining editor did not repaint its lever";
    }

    staying->editorBeingDeleted (stayingEditor.get());
    stayingEditor.reset();
    dispatchFor (50);
}
