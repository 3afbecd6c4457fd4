// Host program changes as a DAW makes them: afterwards the new program plays, a value the host sets
// lands in it and stays, and the state the host saves restores what is heard, values and sound.
// (A program change the host makes is no edit: it learns the values from the plug-in's blocks,
// which this hosting passes to its edit controller, not as edits of its parameters.) A session
// reopened in a DAW's call order keeps its program.

#include "VST3TestHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
juce::AudioProcessorParameter& hostParameter (juce::AudioPluginInstance& plugin, const char* name)
{
    const auto index = VST3TestHost::parameterIndex (plugin, name);
    EXPECT_GE (index, 0) << name;
    return *plugin.getParameters()[juce::jmax (0, index)];
}

void processSine (juce::AudioPluginInstance& plugin, juce::AudioBuffer<float>& buffer, long long& position)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i, ++position)
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.setSample (c, i, 0.5f * (float)std::sin (0.0313 * (double)position + c));
    VST3TestHost::process (plugin, buffer);
}

struct Expected
{
    const char* name;
    float value;
};

// Counts the edit gestures the plug-in starts with the host (its beginEdit calls).
class GestureCounter : public juce::AudioProcessorListener
{
public:
    std::atomic<int> gestures{0};

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
};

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
        bool processBetweenSteps;
        bool pumpMessages;
        bool beforePrepare;   // the steps up to the host's own value happen before prepareToPlay
        bool fromOtherThread; // the host changes the program off its message thread: the change
                              // reaches the plug-in in the next block and on the message thread
    };
    // A host that does not process between its own values and the program change (nor before
    // preparing) sends those values with a block after the change, into the new program:
    // the plug-in cannot tell them from values the host sets after the change (as a DAW reopening
    // a session does), and a host's program change is never answered with edits that would
    // replace them. So every variant processes a block before the change.
    const Variant variants[] = {
        {"message thread, processing between steps", true, false, false, false},
        {"message thread, processing and messages", true, true, false, false},
        {"from another thread, processing and messages", true, true, false, true},
    };

    for (const auto& v : variants)
    {
        SCOPED_TRACE (v.name);
        auto plugin = VST3TestHost::load (44100.0, 512);
        ASSERT_NE (plugin, nullptr);
        if (v.beforePrepare)
            plugin->releaseResources();

        juce::AudioBuffer<float> buffer (2, 512);
        long long position = 0;
        const auto betweenSteps = [&]
        {
            if (v.processBetweenSteps && !v.beforePrepare)
                processSine (*plugin, buffer, position);
            if (v.pumpMessages)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        };

        hostParameter (*plugin, "distortionType").setValueNotifyingHost (1.0f);
        hostParameter (*plugin, "distortion").setValueNotifyingHost (0.8f);
        hostParameter (*plugin, "tone").setValueNotifyingHost (0.3f);
        hostParameter (*plugin, "level").setValueNotifyingHost (0.7f);
        betweenSteps();

        if (v.fromOtherThread)
            std::thread ([&] { plugin->setCurrentProgram (3); }).join();
        else
            plugin->setCurrentProgram (3);
        betweenSteps();
        EXPECT_EQ (plugin->getCurrentProgram(), 3);

        hostParameter (*plugin, "dryWet").setValueNotifyingHost (0.6f);
        betweenSteps();

        if (v.beforePrepare)
        {
            plugin->prepareToPlay (44100.0, 512);
            betweenSteps();
        }

        juce::MemoryBlock s1;
        plugin->getStateInformation (s1);

        for (int b = 0; b < 87; ++b) // one second
        {
            processSine (*plugin, buffer, position);
            if (v.pumpMessages && b % 8 == 0)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
        }

        juce::MemoryBlock s2;
        plugin->getStateInformation (s2);
        EXPECT_TRUE (s1 == s2) << "the state saved before playing differs from the state after";

        EXPECT_NEAR (hostParameter (*plugin, "dryWet").getValue(), 0.6f, 1e-6f) << "dryWet after playing";
        EXPECT_EQ (plugin->getCurrentProgram(), 3);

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
            EXPECT_NEAR (hostParameter (*restored, e.name).getValue(), e.value, 1e-5f)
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
    const Expected savedValues[] = {
        {"onBypass", 1.0f}, {"inputVol", 0.5f}, {"distortionType", 0.25f}, {"distortion", 0.5f},
        {"tone", 0.8f},     {"level", 0.5f},    {"dryWet", 1.0f},          {"oversampling", 1.0f / 3.0f}};
    for (const bool channelB : {false, true})
    {
        SCOPED_TRACE (channelB ? "channel B" : "channel A");
        juce::AudioBuffer<float> buffer (2, 512);
        long long position = 0;
        const auto play = [&] (juce::AudioPluginInstance& plugin, int blocks)
        {
            for (int b = 0; b < blocks; ++b)
            {
                processSine (plugin, buffer, position);
                juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
            }
        };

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
            session->setCurrentProgram (savedProgram);
            play (*session, 2);
            hostParameter (*session, "distortionType").setValueNotifyingHost (0.25f);
            hostParameter (*session, "tone").setValueNotifyingHost (0.8f);
            hostParameter (*session, "oversampling").setValueNotifyingHost (1.0f / 3.0f);
            play (*session, 4);
            for (const auto& e : savedValues)
                ASSERT_NEAR (hostParameter (*session, e.name).getValue(), e.value, 1e-6f)
                    << e.name << " saved";
            session->getStateInformation (saved);
        }

        auto plugin = VST3TestHost::load (44100.0, 512);
        ASSERT_NE (plugin, nullptr);
        GestureCounter counter;
        plugin->addListener (&counter);
        plugin->setCurrentProgram (savedProgram);
        plugin->setStateInformation (saved.getData(), (int)saved.getSize());
        play (*plugin, 8);

        EXPECT_EQ (plugin->getCurrentProgram(), savedProgram);
        for (const auto& e : savedValues)
            EXPECT_NEAR (hostParameter (*plugin, e.name).getValue(), e.value, 1e-6f) << e.name << " reopened";
        juce::MemoryBlock reopened;
        plugin->getStateInformation (reopened);
        EXPECT_TRUE (reopened == saved) << "the reopened session saves another state";
        EXPECT_EQ (counter.gestures.load(), 0) << "the host heard edits it never made";
        plugin->removeListener (&counter);
    }
}
