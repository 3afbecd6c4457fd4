// The plug-in in a stand-in of Ardour's VST3 host, in the two orders in which Ardour makes a
// program change: a program chosen from its list while the plug-in's window is open, and a session
// reopened with its program and then its state. Ardour's generic controls follow only the plug-in's
// edits, and it keeps the values the plug-in reports after a block and replays the edits into the
// next one, so what the plug-in sends by each road decides what its users see and hear.

#include "ArdourStandIn.h"
#include "HostedEditor.h"
#include "VST3TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace
{
using VST3TestHost::Expected;
using VST3TestHost::fifthProgram;
using VST3TestHost::firstProgram;
constexpr int fifth = 4;

bool displays (const ArdourStandIn& host, const std::vector<Expected>& expected)
{
    for (const auto& e : expected)
        if (std::abs (host.displayed (host.parameterId (e.name)) - e.value) > 1e-6)
            return false;
    return true;
}

bool keeps (const ArdourStandIn& host, const std::vector<Expected>& expected)
{
    for (const auto& e : expected)
        if (std::abs (host.kept (host.parameterId (e.name)) - e.value) > 1e-6)
            return false;
    return true;
}

// What its controls show (where they follow), what it keeps, and what the plug-in's controller says.
void expectValues (const ArdourStandIn& host, const std::vector<Expected>& expected, const char* when,
                   bool shown = true)
{
    for (const auto& e : expected)
    {
        const auto id = host.parameterId (e.name);
        if (shown)
            EXPECT_NEAR (host.displayed (id), e.value, 1e-6) << e.name << " shown " << when;
        EXPECT_NEAR (host.kept (id), e.value, 1e-6) << e.name << " kept " << when;
        EXPECT_NEAR (host.controllerValue (id), e.value, 1e-6) << e.name << " in the controller " << when;
    }
}

// The fifth program with the host's own values, as a user makes it.
void makeFifthProgram (ArdourStandIn& host)
{
    host.chooseProgram (fifth);
    host.waitForBlocks (4);
    host.setParameter (host.parameterId ("distortionType"), 0.25);
    host.setParameter (host.parameterId ("tone"), 0.8);
    host.setParameter (host.parameterId ("oversampling"), 1.0 / 3.0);
    host.waitForBlocks (4);
}

// A session saved with the fifth program on channel A or B.
ArdourStandIn::Session savedSession (bool channelB)
{
    ArdourStandIn host;
    EXPECT_TRUE (host.isLoaded());
    if (!host.isLoaded())
        return {};
    if (channelB)
    {
        auto fresh = host.save();
        fresh.component = VST3TestHost::withComponentText (fresh.component,
                                                           {{"activeChannel=\"0\"", "activeChannel=\"1\""}});
        host.reopen (fresh);
    }
    host.startAudio();
    makeFifthProgram (host);
    host.openPanel();
    expectValues (host, fifthProgram, "in the saved session");
    auto session = host.save();
    EXPECT_EQ (session.program, fifth);
    const auto* bytes = static_cast<const char*> (session.component.getData());
    const std::string onB = "activeChannel=\"1\"";
    EXPECT_EQ (channelB, std::search (bytes, bytes + session.component.getSize(), onB.begin(), onB.end()) !=
                             bytes + session.component.getSize());
    return session;
}
} // namespace

// A program chosen from its list: with the plug-in's window open, on the thread that runs it (then
// the plug-in's message thread), its controls follow; from another thread (a script, or a control
// surface) the plug-in makes no edits, and the values Ardour keeps follow.
TEST (ArdourHost, AProgramChosenFromItsListReachesItsControls)
{
    XSetErrorHandler (hostededitor::ignoreXError);
    const hostededitor::TemporaryHome home;
    for (const bool withWindow : {true, false})
    {
        SCOPED_TRACE (withWindow ? "the plug-in's window open, on its thread" : "from another thread");
        ArdourStandIn host;
        ASSERT_TRUE (host.isLoaded());
        EXPECT_EQ (host.numPrograms(), 12);
        if (withWindow && !host.openEditor())
        {
            std::cout
                << "[ SKIPPED  ] the program chosen with the plug-in's window open needs an X display\n";
            continue;
        }
        host.startAudio();
        makeFifthProgram (host);
        expectValues (host, fifthProgram, "after the host's own values", withWindow);

        const struct
        {
            int program;
            const std::vector<Expected>& values;
            const char* when;
        } choices[] = {{0, firstProgram, "after choosing the first program"},
                       {fifth, fifthProgram, "after choosing the fifth program again"}};
        for (const auto& choice : choices)
        {
            SCOPED_TRACE (choice.when);
            const auto editsBefore = host.edits();
            if (withWindow)
                host.chooseProgram (choice.program);
            else
                std::thread ([&] { host.chooseProgram (choice.program); }).join();
            const auto follows = [&]
            { return withWindow ? displays (host, choice.values) : keeps (host, choice.values); };
            EXPECT_GE (host.blocksUntil (follows, VST3TestHost::fewBlocks), 0)
                << "the host never had the program";
            host.waitForBlocks (8);
            expectValues (host, choice.values, choice.when, withWindow);
            EXPECT_EQ (host.currentProgram(), choice.program);
            if (!withWindow)
                EXPECT_EQ (host.edits(), editsBefore) << "the plug-in edited values the host never touched";
        }
        EXPECT_EQ (host.gestures(), 0) << "the host recorded gestures it never made";
        host.stopAudio();
        host.closeEditor();
    }
}

// Ardour reopens a session with the program it remembers and then the saved states, with no block
// in between, on its GUI thread (the plug-in's message thread once its window has been open) or on
// another; then it plays. Nothing the plug-in sent for the program may come back over the state,
// and a flush right after the reopening sends nothing older than it.
TEST (ArdourHost, AReopenedSessionKeepsItsProgramOnBothChannels)
{
    XSetErrorHandler (hostededitor::ignoreXError);
    const hostededitor::TemporaryHome home;
    for (const bool channelB : {false, true})
    {
        SCOPED_TRACE (channelB ? "channel B" : "channel A");
        const auto session = savedSession (channelB);
        ASSERT_GT (session.component.getSize(), 0u);

        for (const bool onMessageThread : {true, false})
        {
            SCOPED_TRACE (onMessageThread ? "on the plug-in's message thread" : "off the message thread");
            ArdourStandIn host;
            ASSERT_TRUE (host.isLoaded());
            if (onMessageThread && !host.openEditor())
            {
                std::cout << "[ SKIPPED  ] the reopening on the message thread needs an X display\n";
                continue;
            }

            if (onMessageThread)
                host.reopen (session);
            else
                std::thread ([&] { host.reopen (session); }).join();

            for (const auto& [id, value] : host.flush())
                for (const auto& e : fifthProgram)
                    if (id == host.parameterId (e.name))
                        EXPECT_NEAR (value, e.value, 1e-6) << e.name << " sent by the flush";

            host.startAudio();
            host.waitForBlocks (8);
            host.openPanel();
            expectValues (host, fifthProgram, "after reopening");
            EXPECT_EQ (host.currentProgram(), fifth);
            const auto reopened = host.save();
            EXPECT_TRUE (reopened.component == session.component)
                << "the reopened session saves another state";
            EXPECT_EQ (host.gestures(), 0) << "the host recorded gestures it never made";
            EXPECT_EQ (host.edits(), 0) << "the plug-in edited values the host restored";
            host.stopAudio();
            host.closeEditor();
        }
    }
}
