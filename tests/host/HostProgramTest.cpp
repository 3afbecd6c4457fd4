// Host program changes as a DAW makes them, with blocks on an audio thread of the host's own:
// afterwards the host shows the values that play, a value the host set before the change stays with
// the old program, one it sets after lands in the new program and stays, and the state the host
// saves restores what is heard, values and sound. A session reopened in a DAW's call order keeps
// its program.

#include "VST3TestHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

namespace
{
void processSine (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& buffer, long long& position)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i, ++position)
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.setSample (c, i, 0.5f * (float)std::sin (0.0313 * (double)position + c));
    VST3TestHost::process (plugin, buffer);
}

using VST3TestHost::Expected;

// Program 3 as the plug-in starts, with dryWet set by the host after the program change.
const Expected program3[] = {{"onBypass", 1.0f},   {"inputVol", 0.5f},    {"distortionType", 0.0f},
                             {"distortion", 0.5f}, {"tone", 0.5f},        {"level", 0.5f},
                             {"dryWet", 0.6f},     {"oversampling", 0.0f}};
} // namespace

TEST (HostProgramChange, TheHostShowsTheNewProgramAndKeepsWhatItSetsAfterwards)
{
    struct Variant
    {
        const char* name;
        bool blocksBetweenSteps; // else no block comes between the steps: the track is idle
        bool pumpMessages;
        bool beforePrepare;   // the steps up to the host's own value happen before prepareToPlay
        bool fromOtherThread; // the host changes the program off its message thread
    };
    // Values the host set before the program change belong to the old program, even when no block
    // carries them to the plug-in before the change does.
    const Variant variants[] = {
        {"message thread", false, false, false, false},
        {"message thread, messages pumped", false, true, false, false},
        {"message thread, blocks between steps", true, true, false, false},
        {"before prepareToPlay", false, false, true, false},
        {"before prepareToPlay, messages pumped", false, true, true, false},
        {"from another thread, blocks between steps", true, true, false, true},
    };

    for (const auto& v : variants)
    {
        SCOPED_TRACE (v.name);
        auto plugin = VST3TestHost::load (44100.0, 512);
        ASSERT_NE (plugin, nullptr);
        auto audio = std::make_unique<VST3TestHost::AudioThread> (*plugin, !v.blocksBetweenSteps);
        if (v.beforePrepare)
            plugin->releaseResources();

        const auto betweenSteps = [&]
        {
            if (v.blocksBetweenSteps)
                audio->waitForBlocks (2);
            else if (v.pumpMessages)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        };
        const auto expectProgram3 = [&] (const char* when)
        {
            EXPECT_EQ (plugin->getCurrentProgram(), 3) << when;
            for (const auto& e : program3)
                EXPECT_NEAR (VST3TestHost::parameter (*plugin, e.name).getValue(), e.value, 1e-6f)
                    << e.name << " " << when;
        };

        betweenSteps();
        VST3TestHost::parameter (*plugin, "distortionType").setValueNotifyingHost (1.0f);
        VST3TestHost::parameter (*plugin, "distortion").setValueNotifyingHost (0.8f);
        VST3TestHost::parameter (*plugin, "tone").setValueNotifyingHost (0.3f);
        VST3TestHost::parameter (*plugin, "level").setValueNotifyingHost (0.7f);
        betweenSteps();

        if (v.fromOtherThread)
            std::thread ([&] { plugin->setCurrentProgram (3); }).join();
        else
            plugin->setCurrentProgram (3);
        betweenSteps();

        VST3TestHost::parameter (*plugin, "dryWet").setValueNotifyingHost (0.6f);
        betweenSteps();

        if (v.beforePrepare)
            plugin->prepareToPlay (44100.0, 512);
        audio->resume();
        audio->waitForBlocks (8);
        expectProgram3 ("once the host plays");

        juce::MemoryBlock s1;
        plugin->getStateInformation (s1);
        audio->waitForBlocks (24);
        juce::MemoryBlock s2;
        plugin->getStateInformation (s2);
        EXPECT_TRUE (s1 == s2) << "the state saved before playing differs from the state after";
        expectProgram3 ("after playing");
        audio.reset();

        // An instance restored from the first state plays exactly what this one plays.
        auto restored = VST3TestHost::load (44100.0, 512);
        ASSERT_NE (restored, nullptr);
        restored->setStateInformation (s1.getData(), (int)s1.getSize());
        for (auto* p : {plugin.get(), restored.get()})
        {
            p->releaseResources();
            p->prepareToPlay (44100.0, 512);
        }
        for (const auto& e : program3)
            EXPECT_NEAR (VST3TestHost::parameter (*restored, e.name).getValue(), e.value, 1e-5f)
                << e.name << " restored";

        long long positionA = 0, positionB = 0;
        juce::AudioBuffer<float> a (2, 512), b (2, 512);
        for (int block = 0; block < 40; ++block)
        {
            processSine (*plugin, a, positionA);
            processSine (*restored, b, positionB);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 512; ++i)
                    ASSERT_EQ (a.getSample (c, i), b.getSample (c, i))
                        << "block " << block << " channel " << c;
        }
    }
}

// A session reopened as Ardour reopens it: on a fresh instance the host first sends the program it
// remembers (from a thread that is not the plug-in's message thread: the hosting's thread here),
// then restores the state, then plays. What the plug-in told the host of the fresh program must
// not come back into the restored one: the fifth program keeps Heavy, tone 0.8 and 2x, on channel
// A and on channel B, and the host hears no edit. (Ardour also queues the values it saved before
// the restore; this hosting keeps one pending value per parameter, so queued values would replace
// what the plug-in sent instead of following it, and they are left out here.)
TEST (HostProgramChange, AReopenedSessionKeepsItsProgramInADawsCallOrder)
{
    constexpr int savedProgram = 4;
    const auto& savedValues = VST3TestHost::fifthProgram;
    for (const bool channelB : {false, true})
    {
        SCOPED_TRACE (channelB ? "channel B" : "channel A");
        // The session as saved: the fifth program on the channel, with the three values set.
        juce::MemoryBlock saved;
        {
            auto session = VST3TestHost::load (44100.0, 512);
            ASSERT_NE (session, nullptr);
            if (channelB)
            {
                juce::MemoryBlock fresh;
                session->getStateInformation (fresh);
                const auto onB =
                    VST3TestHost::withDocumentText (fresh, {{"activeChannel=\"0\"", "activeChannel=\"1\""}});
                session->setStateInformation (onB.getData(), (int)onB.getSize());
            }
            VST3TestHost::AudioThread audio (*session);
            session->setCurrentProgram (savedProgram);
            audio.waitForBlocks (2);
            VST3TestHost::parameter (*session, "distortionType").setValueNotifyingHost (0.25f);
            VST3TestHost::parameter (*session, "tone").setValueNotifyingHost (0.8f);
            VST3TestHost::parameter (*session, "oversampling").setValueNotifyingHost (1.0f / 3.0f);
            audio.waitForBlocks (4);
            for (const auto& e : savedValues)
                ASSERT_NEAR (VST3TestHost::parameter (*session, e.name).getValue(), e.value, 1e-6f)
                    << e.name << " saved";
            session->getStateInformation (saved);
        }

        auto plugin = VST3TestHost::load (44100.0, 512);
        ASSERT_NE (plugin, nullptr);
        VST3TestHost::GestureCounter counter (*plugin);
        // The session loads while the engine holds the track; then it plays.
        VST3TestHost::AudioThread audio (*plugin, true);
        plugin->setCurrentProgram (savedProgram);
        plugin->setStateInformation (saved.getData(), (int)saved.getSize());
        audio.resume();
        audio.waitForBlocks (8);

        EXPECT_EQ (plugin->getCurrentProgram(), savedProgram);
        for (const auto& e : savedValues)
            EXPECT_NEAR (VST3TestHost::parameter (*plugin, e.name).getValue(), e.value, 1e-6f)
                << e.name << " reopened";
        juce::MemoryBlock reopened;
        plugin->getStateInformation (reopened);
        EXPECT_TRUE (reopened == saved) << "the reopened session saves another state";
        EXPECT_EQ (counter.gestures(), 0) << "the host heard edits it never made";
    }
}

// JUCE's hosting passes the values a block reported on to the plug-in's edit controller later, from
// its message loop. Here a block reports the first program's values, the host chooses the fifth
// program before its loop has run, and only then are the first program's values passed on: they
// must not replace what the fifth program holds.
TEST (HostProgramChange, ValuesReportedBeforeAProgramChangeThatArriveAfterItChangeNothing)
{
    auto plugin = VST3TestHost::load (44100.0, 512);
    ASSERT_NE (plugin, nullptr);
    VST3TestHost::AudioThread audio (*plugin);
    plugin->setCurrentProgram (4);
    audio.waitForBlocks (2);
    VST3TestHost::parameter (*plugin, "distortionType").setValueNotifyingHost (0.25f);
    VST3TestHost::parameter (*plugin, "tone").setValueNotifyingHost (0.8f);
    VST3TestHost::parameter (*plugin, "oversampling").setValueNotifyingHost (1.0f / 3.0f);
    audio.waitForBlocks (4);

    plugin->setCurrentProgram (0);
    // Blocks report the first program's values while the host's message loop does not run.
    const auto reported = audio.blocksProcessed() + 2;
    for (int i = 0; i < 10000 && audio.blocksProcessed() < reported; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    ASSERT_GE (audio.blocksProcessed(), reported) << "the audio thread processed no blocks";
    audio.pause();

    plugin->setCurrentProgram (4);
    // Saving passes on what the host holds for the edit controller, the reported values among them.
    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    audio.resume();
    audio.waitForBlocks (8);

    EXPECT_EQ (plugin->getCurrentProgram(), 4);
    for (const auto& e : VST3TestHost::fifthProgram)
        EXPECT_NEAR (VST3TestHost::parameter (*plugin, e.name).getValue(), e.value, 1e-6f) << e.name;

    auto restored = VST3TestHost::load (44100.0, 512);
    ASSERT_NE (restored, nullptr);
    restored->setStateInformation (state.getData(), (int)state.getSize());
    for (const auto& e : VST3TestHost::fifthProgram)
        EXPECT_NEAR (VST3TestHost::parameter (*restored, e.name).getValue(), e.value, 1e-6f)
            << e.name << " restored";
}
