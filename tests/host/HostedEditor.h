#pragma once

// The pieces of a host that shows the plug-in's editor in a window of its own under an X server
// and plays it with real pointer and key events (XTEST), shared by the hosted-editor tests.

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace hostededitor
{
// Xvfb runs without a window manager, so window properties naming atoms that do not exist there
// fail; the host owns X error handling and ignores them rather than end the run.
inline int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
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

    void tapKey (KeySym symbol)
    {
        const auto key = XKeysymToKeycode (display_, symbol);
        ASSERT_NE (key, 0) << "no key for symbol " << symbol;
        const bool shifted = XkbKeycodeToKeysym (display_, key, 0, 0) != symbol;
        const auto shift = XKeysymToKeycode (display_, XK_Shift_L);

        if (shifted)
            XTestFakeKeyEvent (display_, shift, True, CurrentTime);
        XTestFakeKeyEvent (display_, key, True, CurrentTime);
        XTestFakeKeyEvent (display_, key, False, CurrentTime);
        if (shifted)
            XTestFakeKeyEvent (display_, shift, False, CurrentTime);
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

    // Other tests may open windows on the same display: the target window is raised until the
    // pointer is over it, so a press never lands on another window.
    void setTarget (unsigned long window) { target_ = window; }

    void click (juce::Point<int> screen)
    {
        moveOver (screen);
        press (true);
        press (false);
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
    void moveOver (juce::Point<int> screen)
    {
        moveTo (screen);
        for (int attempt = 0; attempt < 50 && target_ != 0 && topLevelUnderPointer() != target_; ++attempt)
        {
            XRaiseWindow (display_, (Window)target_);
            flush();
        }
        EXPECT_EQ (topLevelUnderPointer(), target_) << "another window covers the editor";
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
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::magenta); }
    void childBoundsChanged (juce::Component*) override { setSize (editor_.getWidth(), editor_.getHeight()); }

    // A point of the plug-in's editor in the X server's screen coordinates.
    juce::Point<int> onScreen (int x, int y) const
    {
        return editor_.getScreenPosition() + juce::Point<int> (x, y);
    }

    unsigned long nativeWindow() const
    {
        auto* peer = getPeer();
        return peer != nullptr ? (unsigned long)(juce::pointer_sized_uint)peer->getNativeHandle() : 0;
    }

private:
    juce::AudioProcessorEditor& editor_;
};
} // namespace hostededitor
