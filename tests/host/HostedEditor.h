#pragma once

// The pieces of a host that shows the plug-in's editor in a window of its own under an X server
// and plays it with real pointer and key events (XTEST), shared by the hosted-editor tests.

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <thread>
#include <vector>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace hostededitor
{
// The host owns X error handling and ignores errors rather than end the run, as JUCE's own
// applications do: on a display without a window manager, window properties naming atoms that do
// not exist there fail, and with one, a window may be gone (a closed menu's, a frame the window
// manager has destroyed) between the moment it is listed and the moment it is queried.
inline int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}

// Desktops have a window manager, and its focus changes, reparenting and placement are what the
// real-key tests must meet: a run that provides one (scripts/with-window-manager.sh) says so, and a
// display without one then fails those tests rather than let them pass where users never are.
inline bool windowManagerRequired()
{
    const char* value = std::getenv ("TARQUEL_WINDOW_MANAGER");
    return value != nullptr && juce::String (value) == "required";
}

inline void dispatchFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Waits, dispatching, until the condition holds or the time is up. The time only bounds a fault
// (what never comes), far beyond what a loaded machine under a sanitizer takes.
inline bool dispatchUntil (const std::function<bool()>& condition, int timeoutMs = 30000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        dispatchFor (10);
    }
    return true;
}

// The X server's pointer and keyboard, driven through XTEST on a connection of its own.
class Pointer
{
public:
    // A pointer used away from the message thread does not dispatch its messages.
    explicit Pointer (bool dispatchesMessages = true)
        : display_ (XOpenDisplay (nullptr))
        , dispatches_ (dispatchesMessages)
    {
    }
    ~Pointer()
    {
        if (display_ != nullptr)
            XCloseDisplay (display_);
    }

    bool isAvailable() const
    {
        int event, error, major, minor;
        return display_ != nullptr && XTestQueryExtension (display_, &event, &error, &major, &minor);
    }

    // A window manager announces itself with a window on the root's _NET_SUPPORTING_WM_CHECK that
    // names itself in the same property; one left by a window manager that has gone does not.
    bool hasWindowManager()
    {
        const auto check = supportingWindowManagerCheck (DefaultRootWindow (display_));
        return check != 0 && supportingWindowManagerCheck (check) == check;
    }

    void moveTo (juce::Point<int> screen)
    {
        XTestFakeMotionEvent (display_, -1, screen.x, screen.y, CurrentTime);
        flush();
    }

    void press (bool down)
    {
        XTestFakeButtonEvent (display_, 1, down ? True : False, CurrentTime);
        flush();
    }

    // Types the text with key events, as at a keyboard: each character's key, with Shift where
    // the character needs it. Printable Latin-1 characters are their own key symbols.
    void type (const juce::String& text)
    {
        for (auto character : text)
            tapKey ((KeySym)character);
    }

    // Types the text and then presses the key, all reaching the server back to back, as a fast
    // typist's keys do: the host dispatches them only after the last one.
    void typeAtOnce (const juce::String& text, KeySym last = NoSymbol)
    {
        for (auto character : text)
            sendKey ((KeySym)character);
        if (last != NoSymbol)
            sendKey (last);
        flush();
    }

    // The key pressed the given number of times, back to back.
    void tapKeyTimes (KeySym symbol, int times)
    {
        for (int i = 0; i < times; ++i)
            sendKey (symbol);
        flush();
    }

    void tapKey (KeySym symbol)
    {
        sendKey (symbol);
        flush();
    }

    // The top-level windows on the screen, bottom to top: a popup menu that opens is a new one.
    std::vector<unsigned long> topLevelWindows()
    {
        std::vector<unsigned long> windows;
        Window root, parent, *children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (display_, DefaultRootWindow (display_), &root, &parent, &children, &count) != 0)
        {
            for (unsigned int i = 0; i < count; ++i)
            {
                XWindowAttributes attributes;
                if (XGetWindowAttributes (display_, children[i], &attributes) != 0 &&
                    attributes.map_state == IsViewable)
                    windows.push_back (children[i]);
            }
            XFree (children);
        }

        return windows;
    }

    // A top-level window's area on the screen.
    juce::Rectangle<int> windowArea (unsigned long window)
    {
        XWindowAttributes attributes;
        if (XGetWindowAttributes (display_, (Window)window, &attributes) == 0)
            return {};
        return {attributes.x, attributes.y, attributes.width, attributes.height};
    }

    bool isViewable (unsigned long window)
    {
        XWindowAttributes attributes;
        return XGetWindowAttributes (display_, (Window)window, &attributes) != 0 &&
               attributes.map_state == IsViewable;
    }

    // Other tests may open windows on the same display: the target window is raised until the
    // pointer is over it, so a press never lands on another window.
    void setTarget (unsigned long window) { target_ = window; }

    void click (juce::Point<int> screen)
    {
        moveOver (screen);
        press (true);
        press (false);
    }

    // A quick click: press and release reach the server back to back, so the plug-in handles the
    // whole click before the focus change a window manager makes around the press has come back,
    // as in a DAW whose window takes the keyboard back in its own time.
    void quickClick (juce::Point<int> screen)
    {
        moveOver (screen);
        for (auto down : {True, False})
            XTestFakeButtonEvent (display_, 1, down, CurrentTime);
        flush();
    }

    // The four button events reach the server back to back, so the clicks fall well inside the
    // double-click time however long the host takes to dispatch them.
    void doubleClick (juce::Point<int> screen)
    {
        moveOver (screen);
        for (auto down : {True, False, True, False})
            XTestFakeButtonEvent (display_, 1, down, CurrentTime);
        flush();
    }

    void drag (juce::Point<int> from, juce::Point<int> to, int steps = 10)
    {
        moveOver (from);
        press (true);
        for (int i = 1; i <= steps; ++i)
            moveTo (from + (to - from) * i / steps);
        press (false);
    }

    // The pixels of a window's area, as the X server holds them.
    juce::Image capture (unsigned long window, juce::Rectangle<int> area)
    {
        auto* xImage = XGetImage (display_, window, area.getX(), area.getY(), (unsigned int)area.getWidth(),
                                  (unsigned int)area.getHeight(), AllPlanes, ZPixmap);
        if (xImage == nullptr)
            return {};

        juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
        const auto channel = [] (unsigned long pixel, unsigned long mask)
        {
            int shift = 0;
            while (mask != 0 && (mask & 1) == 0)
            {
                mask >>= 1;
                ++shift;
            }
            return (juce::uint8) ((pixel >> shift) & 0xff);
        };
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const auto pixel = XGetPixel (xImage, x, y);
                image.setPixelAt (x, y,
                                  juce::Colour (channel (pixel, xImage->red_mask),
                                                channel (pixel, xImage->green_mask),
                                                channel (pixel, xImage->blue_mask)));
            }
        XDestroyImage (xImage);
        return image;
    }

private:
    void sendKey (KeySym symbol)
    {
        const auto key = XKeysymToKeycode (display_, symbol);
        EXPECT_NE (key, 0) << "no key for symbol " << symbol;
        if (key == 0)
            return;
        const bool shifted = XkbKeycodeToKeysym (display_, key, 0, 0) != symbol;
        const auto shift = XKeysymToKeycode (display_, XK_Shift_L);

        if (shifted)
            XTestFakeKeyEvent (display_, shift, True, CurrentTime);
        XTestFakeKeyEvent (display_, key, True, CurrentTime);
        XTestFakeKeyEvent (display_, key, False, CurrentTime);
        if (shifted)
            XTestFakeKeyEvent (display_, shift, False, CurrentTime);
    }

    void moveOver (juce::Point<int> screen)
    {
        moveTo (screen);
        if (target_ == 0)
            return;

        // Under a window manager the screen's top-level window is the frame around the target.
        const auto topLevel = topLevelAround (target_);
        for (int attempt = 0; attempt < 50 && topLevelUnderPointer() != topLevel; ++attempt)
        {
            raise (target_);
            flush();
        }
        EXPECT_EQ (topLevelUnderPointer(), topLevel) << "another window covers the editor";
    }

    // A window manager decides the stacking of the windows it manages: it is asked to activate the
    // window, as a pager does; without one the window is raised directly.
    void raise (unsigned long window)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = (Window)window;
        event.xclient.message_type = XInternAtom (display_, "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2; // from a pager
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent (display_, DefaultRootWindow (display_), False,
                    SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XRaiseWindow (display_, (Window)window);
    }

    // The child of the root that holds the window: the window itself, or a window manager's frame.
    unsigned long topLevelAround (unsigned long window)
    {
        auto current = (Window)window;
        for (int depth = 0; depth < 16; ++depth)
        {
            Window root, parent, *children = nullptr;
            unsigned int count = 0;
            if (XQueryTree (display_, current, &root, &parent, &children, &count) == 0)
                return window;
            if (children != nullptr)
                XFree (children);
            if (parent == root || parent == 0)
                return current;
            current = parent;
        }
        return window;
    }

    Window supportingWindowManagerCheck (Window window)
    {
        const auto property = XInternAtom (display_, "_NET_SUPPORTING_WM_CHECK", True);
        if (property == None)
            return 0;

        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        Window named = 0;
        if (XGetWindowProperty (display_, window, property, 0, 1, False, XA_WINDOW, &type, &format, &count,
                                &remaining, &data) == Success &&
            data != nullptr)
        {
            if (type == XA_WINDOW && format == 32 && count == 1)
                named = *reinterpret_cast<Window*> (data);
            XFree (data);
        }
        return named;
    }

    unsigned long topLevelUnderPointer()
    {
        Window root, child;
        int rootX, rootY, x, y;
        unsigned int mask;
        XQueryPointer (display_, DefaultRootWindow (display_), &root, &child, &rootX, &rootY, &x, &y, &mask);
        return child;
    }

    void flush()
    {
        XSync (display_, False);
        if (dispatches_)
            dispatchFor (30);
        else
            juce::Thread::sleep (30);
    }

    Display* display_;
    bool dispatches_ = true;
    unsigned long target_ = 0;
};

// False when the run requires a window manager and the display has none. Without the requirement
// the tests run, and say that they ran where no desktop is.
inline bool windowManagerAsRequired (Pointer& pointer)
{
    if (pointer.hasWindowManager())
        return true;
    if (windowManagerRequired())
        return false;

    std::cout << "[   NOTE   ] no window manager on this display: run the real-key tests under "
                 "scripts/with-window-manager.sh to meet a desktop's focus handling\n";
    return true;
}

// Where the editor shows the preset name, in its own coordinates.
const juce::Rectangle<int> presetNameArea{67, 3, 192, 26};

// The preset name as the editor draws it: black, centred, in the framework's default label font
// over the background's name field.
inline juce::Image expectedPresetName (const juce::String& text)
{
    auto image =
        juce::ImageFileFormat::loadFrom (juce::File (TARQUEL_ARTWORK_DIR).getChildFile ("background.png"))
            .getClippedImage (presetNameArea)
            .convertedToFormat (juce::Image::RGB);

    juce::LookAndFeel_V3 lookAndFeel;
    juce::Label label ({}, text);
    label.setLookAndFeel (&lookAndFeel);
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, juce::Colours::black);
    label.setBounds (presetNameArea.withZeroOrigin());

    juce::Graphics g (image);
    label.paintEntireComponent (g, false);
    label.setLookAndFeel (nullptr);
    return image;
}

// Pixels that differ by more than the server's colour rounding.
inline int differingPixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return a.getWidth() * a.getHeight();

    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y);
            const auto q = b.getPixelAt (x, y);
            count += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen()) +
                                 std::abs (p.getBlue() - q.getBlue()) >
                             6
                         ? 1
                         : 0;
        }
    return count;
}

// Clicks an item of the popup menu that a click on the editor opens. The plug-in runs the menu
// in a modal loop inside that click, so the item is chosen from a thread of its own while the
// message thread is in there; a menu that cannot be used is closed with Escape, so the loop
// always ends. Items are 20 pixels high below a 2-pixel border; the first is item 0.
inline void chooseFromPopupMenu (Pointer& pointer, juce::Point<int> opener, int itemIndex)
{
    const auto before = pointer.topLevelWindows();
    std::atomic<bool> chosen{false};

    std::thread chooser (
        [&]
        {
            Pointer own (false);
            const auto end = juce::Time::getMillisecondCounter() + 30000;

            while (juce::Time::getMillisecondCounter() < end)
            {
                for (auto window : own.topLevelWindows())
                {
                    if (std::find (before.begin(), before.end(), window) != before.end())
                        continue;

                    juce::Thread::sleep (200); // the menu draws and takes the pointer
                    const auto area = own.windowArea (window);
                    own.setTarget (window);
                    own.click ({area.getCentreX(), area.getY() + 2 + 20 * itemIndex + 10});
                    chosen = true;
                    return;
                }
                juce::Thread::sleep (20);
            }
            own.tapKey (XK_Escape);
        });

    pointer.click (opener);
    chooser.join();
    EXPECT_TRUE (chosen.load()) << "no popup menu opened";
    dispatchFor (300);
}

// The documents folder of the plug-in points into a temporary HOME while the test runs.
class TemporaryHome
{
public:
    TemporaryHome()
    {
        if (const char* value = std::getenv ("HOME"))
            savedHome_ = value;
        if (const char* value = std::getenv ("XDG_DOCUMENTS_DIR"))
            savedDocuments_ = value;

        char pattern[] = "/tmp/TarquelHostEditorTest-XXXXXX";
        if (::mkdtemp (pattern) != nullptr)
            folder_ = juce::File (pattern);
        ::setenv ("HOME", folder_.getFullPathName().toRawUTF8(), 1);
        ::unsetenv ("XDG_DOCUMENTS_DIR");
    }

    ~TemporaryHome()
    {
        folder_.deleteRecursively();
        if (savedHome_.isNotEmpty())
            ::setenv ("HOME", savedHome_.toRawUTF8(), 1);
        if (savedDocuments_.isNotEmpty())
            ::setenv ("XDG_DOCUMENTS_DIR", savedDocuments_.toRawUTF8(), 1);
    }

    const juce::File& folder() const { return folder_; }

private:
    juce::File folder_;
    juce::String savedHome_, savedDocuments_;
};

// The host's window around the plug-in's view.
class HostWindow : public juce::Component
{
public:
    explicit HostWindow (juce::AudioProcessorEditor& editor)
        : editor_ (editor)
    {
        setOpaque (true);
        addAndMakeVisible (editor_);
        setSize (editor_.getWidth(), editor_.getHeight());
        setTopLeftPosition (660, 240); // away from where other tests' windows open
        addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        setVisible (true);
    }

    ~HostWindow() override
    {
        removeChildComponent (&editor_);
        removeFromDesktop();
        if (display_ != nullptr)
            XCloseDisplay (display_);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::magenta); }
    void childBoundsChanged (juce::Component*) override { setSize (editor_.getWidth(), editor_.getHeight()); }

    // A point of the plug-in's editor in the X server's screen coordinates, where the server has
    // the window: the framework's idea of the window's place can miss its move into a window
    // manager's frame.
    juce::Point<int> onScreen (int x, int y) const
    {
        Window child;
        int left = 0, top = 0;
        if (display_ != nullptr)
            XTranslateCoordinates (display_, (Window)nativeWindow(), DefaultRootWindow (display_), 0, 0,
                                   &left, &top, &child);
        return juce::Point<int> (left, top) + editor_.getPosition() + juce::Point<int> (x, y);
    }

    unsigned long nativeWindow() const
    {
        auto* peer = getPeer();
        return peer != nullptr ? (unsigned long)(juce::pointer_sized_uint)peer->getNativeHandle() : 0;
    }

    // Waits until the server shows the window: a window manager maps a new window only once it has
    // framed and placed it.
    bool waitUntilShown (Pointer& pointer)
    {
        return dispatchUntil (
            [&] { return isShowing() && nativeWindow() != 0 && pointer.isViewable (nativeWindow()); });
    }

private:
    juce::AudioProcessorEditor& editor_;
    Display* display_ = XOpenDisplay (nullptr);
};
} // namespace hostededitor

// The start of every test that plays real pointer and key events on `pointer`: X errors of the
// test's own display are ignored, a display without XTEST skips the test, and one without the
// window manager the run requires fails it. A macro, as skipping and failing must return from the
// test itself.
#define TARQUEL_REQUIRE_REAL_EVENTS(pointer)                                                                 \
    XSetErrorHandler (hostededitor::ignoreXError);                                                           \
    if (!(pointer).isAvailable())                                                                            \
        GTEST_SKIP() << "needs an X display with XTEST (run under xvfb-run)";                                \
    ASSERT_TRUE (hostededitor::windowManagerAsRequired (pointer))                                            \
        << "the run requires a window manager and this display has none"
