// What a host built on JUCE's own VST3 hosting shows after a program change it makes, with blocks
// on an audio thread of its own: its parameter objects read values that only the plug-in's edits or
// a restart of its parameter values update (the values the plug-in reports after a block reach the
// host's edit controller only), so they show the new program only if the plug-in sends it by one of
// those roads.

#include "HostedEditor.h"
#include "VST3TestHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace
{
using VST3TestHost::Expected;

bool shows (juce::AudioPluginInstance& plugin, const std::vector<Expected>& expected)
{
    for (const auto& e : expected)
        if (std::abs (VST3TestHost::parameter (plugin, e.name).getValue() - e.value) > 1e-6f)
            return false;
    return true;
}

void expectShows (juce::AudioPluginInstance& plugin, const std::vector<Expected>& expected, const char* when)
{
    for (const auto& e : expected)
        EXPECT_NEAR (VST3TestHost::parameter (plugin, e.name).getValue(), e.value, 1e-6f)
            << e.name << " " << when;
}
} // namespace

TEST (HostNotices, EveryParameterOfTheHostShowsTheProgramItChose)
{
    enum class Caller
    {
        messageThread,           // the plug-in's message thread is its own
        messageThreadWithEditor, // the editor's run loop makes the host's thread the plug-in's
        otherThread,
        otherThreadBypassed, // the host bypasses the plug-in through its bypass parameter
    };
    const std::pair<Caller, const char*> callers[] = {
        {Caller::messageThread, "the host's message thread"},
        {Caller::messageThreadWithEditor, "the host's message thread, with the editor open"},
        {Caller::otherThread, "another thread"},
        {Caller::otherThreadBypassed, "another thread, the host bypassing the plug-in"},
    };

    XSetErrorHandler (hostededitor::ignoreXError);
    for (const auto& [caller, name] : callers)
    {
        SCOPED_TRACE (name);
        hostededitor::Pointer display;
        if (caller == Caller::messageThreadWithEditor && !display.isAvailable())
        {
            std::cout << "[ SKIPPED  ] " << name << ": needs an X display (run under xvfb-run)\n";
            continue;
        }

        const hostededitor::TemporaryHome home;
        auto plugin = VST3TestHost::load (44100.0, 512);
        ASSERT_NE (plugin, nullptr);
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        std::unique_ptr<hostededitor::HostWindow> window;
        if (caller == Caller::messageThreadWithEditor)
        {
            editor.reset (plugin->createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            window = std::make_unique<hostededitor::HostWindow> (*editor);
            ASSERT_TRUE (window->waitUntilShown (display));
        }

        VST3TestHost::GestureCounter counter (*plugin);
        VST3TestHost::AudioThread audio (*plugin);
        if (caller == Caller::otherThreadBypassed)
        {
            auto* bypass = plugin->getBypassParameter();
            ASSERT_NE (bypass, nullptr);
            bypass->setValueNotifyingHost (1.0f);
        }
        audio.waitForBlocks (2);

        const auto choose = [&] (int program)
        {
            if (caller == Caller::otherThread || caller == Caller::otherThreadBypassed)
                std::thread ([&] { plugin->setCurrentProgram (program); }).join();
            else
                plugin->setCurrentProgram (program);
        };
        // Once the host has processed a few blocks and dispatched its messages, its parameters
        // show the program that plays.
        const auto expectFollows = [&] (const auto& expected, const char* when)
        {
            const auto blocks =
                audio.blocksUntil ([&] { return shows (*plugin, expected); }, VST3TestHost::fewBlocks);
            EXPECT_GE (blocks, 0) << "the host's parameters never showed the program " << when;
            expectShows (*plugin, expected, when);
        };

        choose (4);
        audio.waitForBlocks (2);
        VST3TestHost::parameter (*plugin, "distortionType").setValueNotifyingHost (0.25f);
        VST3TestHost::parameter (*plugin, "tone").setValueNotifyingHost (0.8f);
        VST3TestHost::parameter (*plugin, "oversampling").setValueNotifyingHost (1.0f / 3.0f);
        audio.waitForBlocks (4);
        expectShows (*plugin, VST3TestHost::fifthProgram, "after the host's own values");

        choose (0);
        expectFollows (VST3TestHost::firstProgram, "after choosing the first program");
        EXPECT_EQ (plugin->getCurrentProgram(), 0);

        choose (4);
        expectFollows (VST3TestHost::fifthProgram, "after choosing the fifth program again");
        EXPECT_EQ (plugin->getCurrentProgram(), 4);

        // Nothing comes later to undo it.
        audio.waitForBlocks (8);
        expectShows (*plugin, VST3TestHost::fifthProgram, "a few blocks later");
        EXPECT_EQ (counter.gestures(), 0) << "the host recorded gestures it never made";

        window.reset();
        editor.reset();
    }
}
