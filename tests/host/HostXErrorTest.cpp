// Closing the plug-in's window as a GTK DAW (Ardour) does: the DAW destroys its own window first,
// while the events about the editor's window still wait on the plug-in's X connection, and
// removes the view after. The DAW's X error handler ends the process on any error, as GTK's does:
// an error the plug-in's requests about the destroyed windows raise must never reach it, and the
// DAW's own errors, on its own connection, always must.

#include "HostedEditor.h"
#include "RawPlugView.h"
#include "VST3TestHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace
{
using namespace hostededitor;

std::atomic<Display*> hostDisplay{nullptr};
std::atomic<bool> hostErrorExpected{false};
std::atomic<int> hostErrors{0};

// The DAW's handler: an error it provokes on its own connection is counted; any other ends the
// process, as GTK's handler does.
int endOnXError (Display* display, XErrorEvent* event)
{
    if (display == hostDisplay.load() && hostErrorExpected.load())
    {
        ++hostErrors;
        return 0;
    }

    char text[160] = {};
    XGetErrorText (display, event->error_code, text, sizeof (text));
    std::fprintf (stderr, "The host's X error handler received %s (request code %d, serial %lu) on %s\n",
                  text, (int)event->request_code, event->serial,
                  display == hostDisplay.load() ? "its own connection" : "another connection");
    std::fflush (stderr);
    std::_Exit (70);
}

// Raises one error on the host's connection (a request about a window that is gone) and returns
// how many errors the host's handler received.
int hostErrorsFromOneBadRequest (Display* display)
{
    const auto gone = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow (display, gone);

    const auto before = hostErrors.load();
    hostErrorExpected = true;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, gone, &root, &parent, &children, &count) != 0 && children != nullptr)
        XFree (children);
    XSync (display, False);
    hostErrorExpected = false;
    return hostErrors.load() - before;
}

// Each round opens an editor, which AddressSanitizer makes several times slower: there a tenth of
// the rounds looks for memory faults on the same road.
#ifdef __SANITIZE_ADDRESS__
constexpr int rounds = 20;
#else
constexpr int rounds = 200;
#endif

// The plug-in's connection opens, and its error handler is installed, when its module loads: the
// DAW's handler must be there before, as GTK's is.
bool loadedBefore()
{
    return rawview::Instance::isLoadedInProcess (VST3TestHost::bundle());
}

// The DAW's connection and error handler for the length of a test.
class GtkLikeHost
{
public:
    GtkLikeHost()
        : display_ (XOpenDisplay (nullptr))
    {
        hostDisplay = display_;
        if (display_ != nullptr)
            previous_ = XSetErrorHandler (endOnXError);
    }

    ~GtkLikeHost()
    {
        if (display_ == nullptr)
            return;
        XSetErrorHandler (previous_);
        hostDisplay = nullptr;
        XCloseDisplay (display_);
    }

    Display* display() const { return display_; }

    // A top-level window of the DAW for a plug-in's view, mapped.
    Window openWindow()
    {
        const auto window =
            XCreateSimpleWindow (display_, DefaultRootWindow (display_), 40, 40, 325, 500, 0, 0, 0);
        XMapWindow (display_, window);
        XSync (display_, False);
        return window;
    }

    bool hasChild (Window window)
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display_, window, &root, &parent, &children, &count) == 0)
            return false;
        if (children != nullptr)
            XFree (children);
        return count > 0;
    }

private:
    Display* display_;
    XErrorHandler previous_ = nullptr;
};

class HostedEditorClosing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (host.display() == nullptr)
            GTEST_SKIP() << "needs an X display (run under xvfb-run)";
        if (loadedBefore())
            GTEST_SKIP() << "the plug-in was loaded before this host's handler: run in a process of its own, "
                            "as ctest does";
    }

    GtkLikeHost host;
    const TemporaryHome home;
};
} // namespace

TEST_F (HostedEditorClosing, TheHostsWindowDestroyedFirstLeavesTheHostsXErrorHandlerAlone)
{
    ASSERT_EQ (hostErrorsFromOneBadRequest (host.display()), 1);

    {
        rawview::Instance plugin (VST3TestHost::bundle());
        ASSERT_TRUE (plugin.isLoaded());
        rawview::RunLoop runLoop;
        rawview::Frame frame (runLoop);

        for (int round = 0; round < rounds; ++round)
        {
            SCOPED_TRACE (round);
            const auto window = host.openWindow();
            auto* view = plugin.createView();
            ASSERT_TRUE (rawview::Instance::attach (view, frame, window));

            // The plug-in has put its window in the DAW's; the server's notices about it (mapped,
            // moved, exposed) wait unread on the plug-in's connection while the DAW, busy with its
            // own window, destroys it and everything in it.
            XSync (host.display(), False);
            ASSERT_TRUE (host.hasChild (window));
            XDestroyWindow (host.display(), window);
            XSync (host.display(), False);

            // The plug-in handles what was queued for windows that are gone, then the view goes.
            runLoop.pump (5);
            rawview::Instance::removeView (view);
            runLoop.pump (1);
        }

        EXPECT_EQ (hostErrorsFromOneBadRequest (host.display()), 1) << "with the plug-in loaded";
    }

    EXPECT_EQ (hostErrorsFromOneBadRequest (host.display()), 1) << "after the plug-in was unloaded";
}

namespace
{
std::atomic<int> laterHandlerErrors{0};
XErrorHandler handlerBeforeLater = nullptr;

// A handler the DAW installs while the plug-in's editor is open, passing errors on to the one it
// replaced (the plug-in's), as handlers do.
int laterHandler (Display* display, XErrorEvent* event)
{
    ++laterHandlerErrors;
    return handlerBeforeLater != nullptr ? handlerBeforeLater (display, event) : 0;
}
} // namespace

// The plug-in's handler cannot be taken out from under a handler installed after it: it stays,
// passing everything on, and its code stays loaded after the plug-in is unloaded.
TEST_F (HostedEditorClosing, AHostHandlerInstalledWhileTheEditorIsOpenStillWorksAfterTheUnload)
{
    {
        rawview::Instance plugin (VST3TestHost::bundle());
        ASSERT_TRUE (plugin.isLoaded());
        rawview::RunLoop runLoop;
        rawview::Frame frame (runLoop);

        const auto window = host.openWindow();
        auto* view = plugin.createView();
        ASSERT_TRUE (rawview::Instance::attach (view, frame, window));
        runLoop.pump (50);

        handlerBeforeLater = XSetErrorHandler (laterHandler);

        rawview::Instance::removeView (view);
        XDestroyWindow (host.display(), window);
        XSync (host.display(), False);
        runLoop.pump (10);
    }

    EXPECT_EQ (hostErrorsFromOneBadRequest (host.display()), 1);
    EXPECT_EQ (laterHandlerErrors.load(), 1);
    XSetErrorHandler (endOnXError);
}
