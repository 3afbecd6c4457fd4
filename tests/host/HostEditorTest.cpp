// The plug-in's editor as a DAW shows it: the built bundle's view embedded in a top-level window
// of this host, played with real pointer events from the X server (XTEST), not with calls into
// its components.
//
// The same test writes the screenshot in the README when TARQUEL_EDITOR_SCREENSHOT names a file:
//   TARQUEL_EDITOR_SCREENSHOT=$PWD/docs/editor.png xvfb-run -a -s "-screen 0 1024x768x24" \
//       build/tests/TarquelHostTests --gtest_filter='HostedEditor.*'

#include "VST3TestHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace
{
// Xvfb runs without a window manager, so window properties naming atoms that do not exist there
// fail; the host owns X error handling and ignores them rather than end the run.
int ignoreXError (Display*, XErrorEvent*)
{
    return 0;
}

void dispatchFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Waits, dispatching, until the condition holds or the time is up.
bool dispatchUntil (const std::function<bool()>& condition, int timeoutMs = 3000)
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

// A pointer of the X server, moved and clicked through XTEST on a connection of its own.
class Pointer
{
public:
    Pointer()
        : display_ (XOpenDisplay (nullptr))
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

    // Other tests may open windows on the same display: the target window is raised until the
    // pointer is over it, so a press never lands on another window.
    void setTarget (unsigned long window) { target_ = window; }

    void click (juce::Point<int> screen)
    {
        moveOver (screen);
        press (true);
        press (false);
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
        dispatchFor (30);
    }

    Display* display_;
    unsigned long target_ = 0;
};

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
    XSetErrorHandler (ignoreXError);
    Pointer pointer;
    if (!pointer.isAvailable())
        GTEST_SKIP() << "needs an X display with XTEST (run under xvfb-run)";

    const TemporaryHome home;
    auto plugin = VST3TestHost::load();
    ASSERT_NE (plugin, nullptr);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 325);
    EXPECT_EQ (editor->getHeight(), 500);

    {
        HostWindow window (*editor);
        ASSERT_TRUE (dispatchUntil ([&] { return window.isShowing() && window.nativeWindow() != 0; }));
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
        int matching = 0, probes = 0;
        for (int y = 430; y < 480; y += 7)
            for (int x = 18; x < 120; x += 9)
            {
                const auto a = shot.getPixelAt (x, y);
                const auto b = background.getPixelAt (x, y);
                ++probes;
                matching += std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) +
                                        std::abs (a.getBlue() - b.getBlue()) <=
                                    6
                                ? 1
                                : 0;
            }
        EXPECT_EQ (matching, probes);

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
