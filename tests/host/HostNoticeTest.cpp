// What a host built on JUCE's own VST3 hosting shows after a program change it makes, with blocks
// on an audio thread of its own: its parameter objects read values that only the plug-in's edits or
// a restart of its parameter values update (the values the plug-in reports after a block reach the
// host's edit controller only), so they show the new program only if the plug-in sends it by one of
// those roads.

#include "HostedEditor.h"
#include "VST3TestHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace
{
struct Expected
{
    const char* name;
    float value;
};

// Counts the edit gestures the plug-in starts with the host, which a host records as the user's.
class GestureCounter : private juce::AudioProcessorListener
{
public:
    explicit GestureCounter (juce::AudioPluginInstance& pluginIn)
        : plugin (pluginIn)
    {
        plugin.addListener (this);
    }
    ~GestureCounter() override { plugin.removeListener (this); }

    std::atomic<int> gestures{0};

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }

    juce::AudioPluginInstance& plugin;
};

// The first program as the plug-in starts, and the fifth with the host's own values.
const Expected firstProgram[] = {{"onBypass", 1.0f},   {"inputVol", 0.5f},    {"distortionType", 0.0f},
                                 {"distortion", 0.5f}, {"tone", 0.5f},        {"level", 0.5f},
                                 {"dryWet", 1.0f},     {"oversampling", 0.0f}};
const Expected fifthProgram[] = {
    {"onBypass", 1.0f}, {"inputVol", 0.5f}, {"distortionType", 0.25f}, {"distortion", 0.5f},
    {"tone", 0.8f},     {"level", 0.5f},    {"dryWet", 1.0f},          {"oversampling", 1.0f / 3.0f}};

template <size_t n>
bool shows (juce::AudioPluginInstance& plugin, const Expected (&expected)[n])
{
    for (const auto& e : expected)
        if (std::abs (VST3TestHost::parameter (plugin, e.name).getValue() - e.value) > 1e-6f)
            return false;
    return true;
}

template <size_t n>
void expectShows (juce::AudioPluginInstance& plugin, const Expected (&expected)[n], const char* when)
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

        GestureCounter counter (*plugin);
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
            const auto blocks = audio.blocksUntil ([&] { return shows (*plugin, expected); }, 8);
            EXPECT_GE (blocks, 0) << "the host's parameters never showed the program " << when;
            expectShows (*plugin, expected, when);
        };

        choose (4);
        audio.waitForBlocks (2);
        VST3TestHost::parameter (*plugin, "distortionType").setValueNotifyingHost (0.25f);
        VST3TestHost::parameter (*plugin, "tone").setValueNotifyingHost (0.8f);
        VST3TestHost::parameter (*plugin, "oversampling").setValueNotifyingHost (1.0f / 3.0f);
        audio.waitForBlocks (4);
        expectShows (*plugin, fifthProgram, "after the host's own values");

        choose (0);
        expectFollows (firstProgram, "after choosing the first program");
        EXPECT_EQ (plugin->getCurrentProgram(), 0);

        choose (4);
        expectFollows (fifthProgram, "after choosing the fifth program again");
        EXPECT_EQ (plugin->getCurrentProgram(), 4);

        // Nothing comes later to undo it.
        audio.waitForBlocks (8);
        expectShows (*plugin, fifthProgram, "a few blocks later");
        EXPECT_EQ (counter.gestures.load(), 0) << "the host recorded gestures it never made";

        window.reset();
        editor.reset();
    }
}
