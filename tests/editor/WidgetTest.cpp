/*
 * Tests the editor's image-strip widgets (knob, meter image and the buttons) by rendering them
 * without a window into snapshots and checking the pixels. The snapshots are compared against
 * synthetic strips whose frames are each one flat colour, or against the real artwork strips.
 * makeStrip builds a strip, render takes the snapshot, and drawnFrame or showsFrameExactly decide
 * which frame the snapshot shows. The fixture keeps one JUCE GUI initialiser alive for the whole
 * suite. Presses are driven by calling mouseDown and mouseUp directly with a synthetic event, and
 * RepaintCounter counts repaint requests without a window.
 */
#include "editor/widgets/ArtworkImage.h"
#include "editor/widgets/Vornel2StateButton.h"
#include "editor/widgets/Vornel2StateKickButton.h"
#include "editor/widgets/Vornel4StateButton.h"
#include "editor/widgets/Vornel4StateButton3PDT.h"
#include "editor/widgets/VornelImage.h"
#include "editor/widgets/VornelKnob.h"

#include <TarquelArtwork.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Results of drawnFrame that are not frames. They are negative, so they can never equal a real
// frame index, which starts at 0.
constexpr int nothingDrawn = -1;
constexpr int mixedPixels = -2;

// One distinct opaque colour per frame of a test strip.
juce::Colour frameColour (int frame)
{
    // Red rises by 2 with each frame, so any two frames from 0 to 107 already differ in red. Blue
    // steps by 37 modulo 256, which is the gap the scaling test relies on. Example: frame 5 gives
    // (50, 215, 185) and frame 6 gives (52, 214, 222).
    return juce::Colour::fromRGB ((juce::uint8) (40 + 2 * frame), (juce::uint8) (220 - frame),
                                  (juce::uint8) ((frame * 37) % 256));
}

// A strip like the real ones (RGB, frames stacked from the top), each frame one flat colour.
juce::Image makeStrip (int frameWidth, int frameHeight, int numFrames, int spareRows = 0)
{
    // Frame k fills rows k*frameHeight up to (k+1)*frameHeight-1. For example, 3 frames 5 high
    // fill rows 0 to 14, and any spare rows follow below them.
    juce::Image strip (juce::Image::RGB, frameWidth, frameHeight * numFrames + spareRows, true);
    juce::Graphics g (strip);

    for (int k = 0; k < numFrames; ++k)
    {
        g.setColour (frameColour (k));
        g.fillRect (0, k * frameHeight, frameWidth, frameHeight);
    }

    // Spare rows take the colour of frame numFrames, one past the last. drawnFrame also searches
    // that colour, so a widget that draws those rows is reported as frame numFrames rather than as
    // mixed pixels.
    if (spareRows > 0)
    {
        g.setColour (frameColour (numFrames));
        g.fillRect (0, frameHeight * numFrames, frameWidth, spareRows);
    }

    return strip;
}

// Parts the component leaves unpainted stay transparent in the snapshot, which drawnFrame reports
// as nothingDrawn.
juce::Image render (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds());
}

// Which single test-strip frame fills the whole snapshot, nothingDrawn or mixedPixels.
int drawnFrame (const juce::Image& snapshot, int numFrames)
{
    // Classifies the snapshot by its top-left pixel, then requires every other pixel to equal it.
    const auto first = snapshot.getPixelAt (0, 0);
    auto frame = mixedPixels;

    // A transparent corner gives nothingDrawn only if the whole snapshot is transparent; otherwise
    // the scan below returns mixedPixels. A uniform colour that matches no frame also stays
    // mixedPixels.
    if (first.getAlpha() == 0)
        frame = nothingDrawn;
    else
        for (int k = 0; k <= numFrames; ++k)
            if (first == frameColour (k))
                frame = k;

    // This check comes after the frame lookup, so a single differing pixel overrides any match.
    for (int y = 0; y < snapshot.getHeight(); ++y)
        for (int x = 0; x < snapshot.getWidth(); ++x)
            if (snapshot.getPixelAt (x, y) != first)
                return mixedPixels;

    return frame;
}

// True when the snapshot is frame `frame` of the strip pixel for pixel: no blur, no offset.
bool showsFrameExactly (const juce::Image& snapshot, const juce::Image& strip, int frame)
{
    // The snapshot's height is taken as the frame height, so the component must be sized exactly
    // to one frame of the strip. For example, frame 3 of 99-high frames starts at strip row 297.
    const auto frameHeight = snapshot.getHeight();

    // ARGB values are compared whole, so any blend, offset or change in alpha fails the match.
    for (int y = 0; y < snapshot.getHeight(); ++y)
        for (int x = 0; x < snapshot.getWidth(); ++x)
            if (snapshot.getPixelAt (x, y).getARGB() !=
                strip.getPixelAt (x, frame * frameHeight + y).getARGB())
                return false;

    return true;
}

juce::Image artwork (const char* data, int size)
{
    return loadArtwork (data, size);
}

using MakeButton = std::unique_ptr<juce::Button> (*) (const juce::Image&);

// One instantiation per widget type lets the case tables hold a plain MakeButton pointer and build
// each type behind the common Button interface.
template <typename ButtonType>
std::unique_ptr<juce::Button> makeButton (const juce::Image& strip)
{
    auto button = std::make_unique<ButtonType> ("button");
    button->setImage (strip);
    return button;
}

// A single press at the centre of c, with c as both event and originating component and both
// timestamps now. The tests pass it to mouseDown and mouseUp directly rather than through a
// window.
juce::MouseEvent mouseEventFor (juce::Component& c)
{
    const auto centre = c.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), centre, {},
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now,
                             centre, now, 1, false);
}

// Counts the repaint requests a component makes, without a window: a visible component passes
// every repaint to its cached image first.
struct RepaintCounter : juce::CachedComponentImage
{
    int count = 0;
    void paint (juce::Graphics&) override {}
    // Both kinds of invalidation are counted alike, whether the whole image or a rectangle.
    bool invalidateAll() override { return ++count, true; }
    bool invalidate (const juce::Rectangle<int>&) override { return ++count, true; }
    void releaseResources() override {}
};

class WidgetTest : public ::testing::Test
{
protected:
    // The initialiser exists from before the first test to after the last, so the GUI subsystem is
    // up while components are built and snapshots taken.
    static void SetUpTestSuite() { gui_ = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    static void TearDownTestSuite() { gui_.reset(); }

private:
    static std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui_;
};

std::unique_ptr<juce::ScopedJuceInitialiser_GUI> WidgetTest::gui_;

} // namespace

TEST_F (WidgetTest, KnobDrawsTheFrameOfItsValueWithHalvesToEven)
{
    struct Case
    {
        int numFrames;
        double interval;
        double value;
        int frame;
    };

    // Frame is value*(numFrames-1), rounded half to even. With 5 frames, 0.75 gives 3. With 3
    // frames, 0.25 gives 0.5, which rounds to 0, and 0.75 gives 1.5, which rounds to 2. With 101
    // frames, 0.25 gives 25.
    const Case cases[] = {
        {101, 1.0e-5, 0.0, 0}, {101, 1.0e-5, 0.5, 50}, {101, 1.0e-5, 1.0, 100}, {101, 1.0e-5, 0.25, 25},
        {5, 0.25, 0.0, 0},     {5, 0.25, 0.25, 1},     {5, 0.25, 0.5, 2},       {5, 0.25, 0.75, 3},
        {5, 0.25, 1.0, 4},     {3, 1.0e-5, 0.25, 0}, // 0.5 goes to the even neighbour
        {3, 1.0e-5, 0.75, 2},                        // 1.5 goes to the even neighbour
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.numFrames) + " frames, value " + juce::String (c.value));

        VornelKnob knob ("knob");
        knob.setSize (6, 5);
        // The frame size equals the knob size (6 by 5), so one whole frame should fill the
        // snapshot.
        knob.setImage (makeStrip (6, 5, c.numFrames), c.numFrames);
        knob.setRange (0.0, 1.0, c.interval);
        knob.setValue (c.value, juce::dontSendNotification);

        EXPECT_EQ (drawnFrame (render (knob), c.numFrames), c.frame);
    }
}

TEST_F (WidgetTest, RealKnobStripsDrawTheirFramesPixelForPixel)
{
    struct Case
    {
        const char* data;
        int size;
        int width;
        int height;
        int numFrames;
        double interval;
        double value;
        int frame;
    };

    // Width and height are each strip's frame size, and the knob is sized to match, so
    // showsFrameExactly compares frames with no scaling.
    const Case cases[] = {
        {Artwork::knob_distortion_png, Artwork::knob_distortion_pngSize, 96, 95, 101, 1.0e-5, 0.0, 0},
        {Artwork::knob_distortion_png, Artwork::knob_distortion_pngSize, 96, 95, 101, 1.0e-5, 0.5, 50},
        {Artwork::knob_distortion_png, Artwork::knob_distortion_pngSize, 96, 95, 101, 1.0e-5, 1.0, 100},
        {Artwork::knob_input_volume_png, Artwork::knob_input_volume_pngSize, 41, 42, 101, 1.0e-5, 0.5, 50},
        {Artwork::type_selector_png, Artwork::type_selector_pngSize, 113, 125, 5, 0.25, 0.0, 0},
        {Artwork::type_selector_png, Artwork::type_selector_pngSize, 113, 125, 5, 0.25, 0.25, 1},
        {Artwork::type_selector_png, Artwork::type_selector_pngSize, 113, 125, 5, 0.25, 0.5, 2},
        {Artwork::type_selector_png, Artwork::type_selector_pngSize, 113, 125, 5, 0.25, 0.75, 3},
        {Artwork::type_selector_png, Artwork::type_selector_pngSize, 113, 125, 5, 0.25, 1.0, 4},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.numFrames) + " frames, value " + juce::String (c.value));

        const auto strip = artwork (c.data, c.size);
        VornelKnob knob ("knob");
        knob.setSize (c.width, c.height);
        knob.setImage (strip, c.numFrames);
        knob.setRange (0.0, 1.0, c.interval);
        knob.setValue (c.value, juce::dontSendNotification);

        EXPECT_TRUE (showsFrameExactly (render (knob), strip, c.frame));
    }
}

TEST_F (WidgetTest, KnobIsAVerticalDragRotaryWithoutTextBox)
{
    // Only the name is passed, so the assertions below check the defaults a new knob must have.
    VornelKnob knob ("driveKnob_");

    EXPECT_EQ (knob.getName(), "driveKnob_");
    EXPECT_EQ (knob.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_FALSE (knob.isTextBoxEditable());
    EXPECT_EQ (knob.getMinimum(), 0.0);
    EXPECT_EQ (knob.getMaximum(), 1.0);
    EXPECT_EQ (knob.getInterval(), 1.0e-5);
    EXPECT_EQ (knob.getMouseDragSensitivity(), 250);
    EXPECT_TRUE (knob.isScrollWheelEnabled());
}

TEST_F (WidgetTest, MeterImageDrawsItsFrameAndNothingOutsideTheStrip)
{
    struct Case
    {
        float value;
        int spareRows;
        int frame;
        int drawn;
    };

    // Eleven frames, so frame is value*10 rounded half to even. getCurrentFrame reports
    // out-of-range values as they are (-0.1 gives -1, 1.2 gives 12), but nothing may be drawn for
    // them.
    const Case cases[] = {
        {0.0f, 0, 0, 0},
        {0.5f, 0, 5, 5},
        {1.0f, 0, 10, 10},
        {0.25f, 0, 2, 2}, // 2.5 goes to the even neighbour
        {0.75f, 0, 8, 8}, // 7.5 likewise
        {-0.1f, 0, -1, nothingDrawn},
        {1.2f, 0, 12, nothingDrawn},
        {1.1f, 4, 11, nothingDrawn}, // rows below the last frame are not a frame
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("value ") + juce::String (c.value) + ", spare rows " +
                      juce::String (c.spareRows));

        VornelImage meter ("inputMeter_");
        meter.setSize (7, 4);
        // The frame is 7 by 4, the same as the meter, so an in-range frame fills the snapshot.
        meter.setImage (makeStrip (7, 4, 11, c.spareRows), 11);
        meter.setValue (c.value);

        EXPECT_EQ (meter.getCurrentFrame(), c.frame);
        EXPECT_EQ (drawnFrame (render (meter), 11), c.drawn);
    }
}

TEST_F (WidgetTest, ScaledFrameNeverShowsItsNeighbours)
{
    // The input meter's 70-pixel strip is drawn 77 pixels wide; stretched in height as well,
    // each frame must stay one flat colour, without rows of the frames above and below
    // bleeding in through the resampling.
    for (const auto height : {16, 23})
        for (const auto value : {0.0f, 0.3f, 1.0f})
        {
            SCOPED_TRACE (juce::String (height) + " high, value " + juce::String (value));
            VornelImage meter ("inputMeter_");
            meter.setSize (77, height);
            // Each frame is 70 by 16, while the meter is 77 wide and 16 or 23 high, so every case
            // is scaled. The value 0.3 selects frame 3.
            meter.setImage (makeStrip (70, 16, 11), 11);
            meter.setValue (value);
            const auto snapshot = render (meter);
            // The expected colour comes from the meter's own current frame, so this test checks
            // only for bleeding, not for the choice of frame.
            const auto colour = frameColour (meter.getCurrentFrame());
            int faults = 0;

            // The last column or row may miss full coverage by a float rounding of the scale (and
            // so round its colour by a step); a neighbouring frame would shift blue by 37 steps.
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < 77; ++x)
                {
                    const auto drawn = snapshot.getPixelAt (x, y);

                    // Neighbouring frames differ in red by only 2, which these tolerances accept.
                    // The blue difference of 37 is what catches a neighbour.
                    if (drawn.getAlpha() < 250 || std::abs (drawn.getRed() - colour.getRed()) > 2 ||
                        std::abs (drawn.getGreen() - colour.getGreen()) > 2 ||
                        std::abs (drawn.getBlue() - colour.getBlue()) > 2)
                        ++faults;
                }

            EXPECT_EQ (faults, 0);
        }
}

TEST_F (WidgetTest, MeterImageRepaintsOnlyWhenItsFrameChanges)
{
    VornelImage meter ("inputMeter_");
    // The size is 70 by 16 with 11 frames for the real meter strip. The meter is made visible
    // because only a visible component passes repaints to its cached image.
    meter.setSize (70, 16);
    meter.setImage (artwork (Artwork::input_meter_png, Artwork::input_meter_pngSize), 11);
    meter.setVisible (true);

    // The meter takes ownership of the counter and deletes it, so the raw pointer is used only
    // while the meter lives.
    auto* counter = new RepaintCounter();
    meter.setCachedComponentImage (counter);
    // Reset after installing, so only requests from the setValue calls below are counted.
    counter->count = 0;

    // 0.52*10 = 5.2 and 0.48*10 = 4.8 both round to frame 5. The first call changes the frame and
    // repaints; the second lands on the same frame and must not.
    meter.setValue (0.52f);
    meter.setValue (0.48f); // the same frame 5
    EXPECT_EQ (counter->count, 1);

    // The first 0.0 moves to frame 0 and adds one request. The repeated call adds none, leaving a
    // count of 2.
    meter.setValue (0.0f);
    meter.setValue (0.0f);
    EXPECT_EQ (counter->count, 2);
}

TEST_F (WidgetTest, WidgetsWithoutAnImageDrawNothing)
{
    Vornel2StateButton toggle ("abButton_");
    Vornel2StateKickButton kick ("typeButton_");
    Vornel4StateButton3PDT footswitch ("bypassButton_");
    VornelImage meter ("clipLight_");
    VornelKnob knob ("levelKnob_");

    // An image that failed to decode behaves like no image, also after a valid one.
    footswitch.setImage (makeStrip (4, 4, 4));
    // A valid strip is set first, so this checks that an empty image replaces it rather than being
    // ignored.
    footswitch.setImage ({});
    meter.setImage ({}, 2);
    knob.setImage ({}, 101);

    // A strip said to hold no frames has no frame to draw (and no frame height to divide by).
    VornelImage noFramesImage ("noFramesImage");
    VornelKnob noFramesKnob ("noFramesKnob");
    // A frame count of 0, the case where a frame height would otherwise divide by zero.
    noFramesImage.setImage (makeStrip (10, 10, 2), 0);
    noFramesImage.setValue (0.0f);
    noFramesKnob.setImage (makeStrip (10, 10, 2), 0);

    toggle.setToggleState (true, juce::dontSendNotification);
    kick.setState (juce::Button::buttonDown);

    // Any drawn pixel would make drawnFrame return a frame or mixedPixels instead of nothingDrawn.
    for (juce::Component* c : std::initializer_list<juce::Component*>{&toggle, &kick, &footswitch, &meter,
                                                                      &knob, &noFramesImage, &noFramesKnob})
    {
        SCOPED_TRACE (c->getName());
        c->setSize (10, 10);
        EXPECT_EQ (drawnFrame (render (*c), 4), nothingDrawn);
    }
}

TEST_F (WidgetTest, ButtonsDrawTheFrameOfTheirStateAndPress)
{
    struct Case
    {
        const char* what;
        MakeButton make;
        int numFrames;
        bool on;
        bool down;
        int frame;
    };

    // The expected frames encode each type's rule. Two-state follows only the toggle, and kick
    // follows only the press. Footswitch uses 2*on + held, so on and held gives 3.
    const Case cases[] = {
        {"two-state", makeButton<Vornel2StateButton>, 2, false, false, 0},
        {"two-state", makeButton<Vornel2StateButton>, 2, false, true, 0},
        {"two-state", makeButton<Vornel2StateButton>, 2, true, false, 1},
        {"two-state", makeButton<Vornel2StateButton>, 2, true, true, 1},
        {"kick", makeButton<Vornel2StateKickButton>, 2, false, false, 0},
        {"kick", makeButton<Vornel2StateKickButton>, 2, false, true, 1},
        {"kick", makeButton<Vornel2StateKickButton>, 2, true, false, 0},
        {"kick", makeButton<Vornel2StateKickButton>, 2, true, true, 1},
        {"four-state", makeButton<Vornel4StateButton>, 4, false, false, 0},
        {"four-state", makeButton<Vornel4StateButton>, 4, true, true, 3},
        {"footswitch", makeButton<Vornel4StateButton3PDT>, 4, false, false, 0},
        {"footswitch", makeButton<Vornel4StateButton3PDT>, 4, false, true, 1},
        {"footswitch", makeButton<Vornel4StateButton3PDT>, 4, true, false, 2},
        {"footswitch", makeButton<Vornel4StateButton3PDT>, 4, true, true, 3},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.what) + (c.on ? " on" : " off") + (c.down ? " held" : ""));

        // Frames are 5 by 3 and the button matches that size, so one frame fills the snapshot.
        auto button = c.make (makeStrip (5, 3, c.numFrames));
        button->setSize (5, 3);
        button->setToggleState (c.on, juce::dontSendNotification);
        button->setState (c.down ? juce::Button::buttonDown : juce::Button::buttonNormal);

        EXPECT_EQ (drawnFrame (render (*button), c.numFrames), c.frame);
    }
}

TEST_F (WidgetTest, FootswitchDimsWhileItOrItsParentIsDisabled)
{
    const auto strip = artwork (Artwork::footswitch_png, Artwork::footswitch_pngSize);

    juce::Component parent;
    Vornel4StateButton3PDT footswitch ("bypassButton_");
    parent.addAndMakeVisible (footswitch);
    // The real footswitch frame is 90 by 99. Frame 3 (on and held) begins at strip row 297.
    footswitch.setBounds (0, 0, 90, 99);
    footswitch.setImage (strip);
    footswitch.setToggleState (true, juce::dontSendNotification);

    // The held state is set again before every snapshot, so each render is of frame 3 whatever the
    // enablement changes did to the button's state.
    const auto onAndHeld = [&]
    {
        footswitch.setState (juce::Button::buttonDown);
        return render (footswitch);
    };

    EXPECT_TRUE (showsFrameExactly (onAndHeld(), strip, 3));

    const auto expectDimmedFrame3 = [&] (const juce::Image& snapshot)
    {
        int faults = 0;

        for (int y = 0; y < 99; ++y)
            for (int x = 0; x < 90; ++x)
            {
                const auto drawn = snapshot.getPixelAt (x, y);
                const auto source = strip.getPixelAt (x, 3 * 99 + y);

                // Dimmed means alpha within 1 of 102 and colour channels within 3 of the source
                // frame.
                if (std::abs (drawn.getAlpha() - 102) > 1 ||
                    std::abs (drawn.getRed() - source.getRed()) > 3 ||
                    std::abs (drawn.getGreen() - source.getGreen()) > 3 ||
                    std::abs (drawn.getBlue() - source.getBlue()) > 3)
                    ++faults;
            }

        EXPECT_EQ (faults, 0);
    };

    footswitch.setEnabled (false);
    expectDimmedFrame3 (onAndHeld());

    footswitch.setEnabled (true);
    // Only the parent is disabled here, so the button itself stays enabled; the dimming must
    // follow the parent's state too.
    parent.setEnabled (false);
    expectDimmedFrame3 (onAndHeld());

    parent.setEnabled (true);
    // Once everything is enabled again, the frame must show undimmed and exact.
    EXPECT_TRUE (showsFrameExactly (onAndHeld(), strip, 3));
}

TEST_F (WidgetTest, ToggleButtonsFlipOnClickAndKickButtonsOnlyReportIt)
{
    struct Case
    {
        const char* what;
        MakeButton make;
        bool toggles;
    };

    const Case cases[] = {
        {"two-state", makeButton<Vornel2StateButton>, true},
        {"kick", makeButton<Vornel2StateKickButton>, false},
        {"four-state", makeButton<Vornel4StateButton>, true},
        {"footswitch", makeButton<Vornel4StateButton3PDT>, true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        auto button = c.make (makeStrip (20, 20, 4));
        button->setSize (20, 20);
        button->setVisible (true);
        int clicks = 0;
        button->onClick = [&] { ++clicks; };

        for (int i = 1; i <= 2; ++i)
        {
            const auto e = mouseEventFor (*button);
            // Called through Component&, where mouseDown and mouseUp are public, so the press goes
            // straight to the button's handlers without a window.
            static_cast<juce::Component&> (*button).mouseDown (e);
            EXPECT_TRUE (button->isDown());
            static_cast<juce::Component&> (*button).mouseUp (e);

            EXPECT_EQ (clicks, i);
            // A toggling button turns on at the first click and off at the second, while a kick
            // button never turns on; each click still counts once.
            EXPECT_EQ (button->getToggleState(), c.toggles && i == 1);
        }
    }
}

TEST_F (WidgetTest, KickButtonShowsItsPressAndAnImagelessOneIsStillAClickArea)
{
    Vornel2StateKickButton ok ("okButton_");
    ok.setSize (132, 51);
    ok.setVisible (true);
    // The real OK strip has frames 132 by 51, matching the button. The shortcut button gets no
    // image at all.
    const auto strip = artwork (Artwork::button_ok_png, Artwork::button_ok_pngSize);
    ok.setImage (strip);

    Vornel2StateKickButton shortcut ("typeButton_");
    shortcut.setSize (30, 20);
    shortcut.setVisible (true);

    for (auto* button : {&ok, &shortcut})
    {
        SCOPED_TRACE (button->getName());
        int clicks = 0;
        button->onClick = [&] { ++clicks; };

        // Even without an image, the centre must still accept hits, so the imageless button
        // remains a click area.
        EXPECT_TRUE (button->hitTest (button->getWidth() / 2, button->getHeight() / 2));

        const auto e = mouseEventFor (*button);
        static_cast<juce::Component&> (*button).mouseDown (e);

        if (button == &ok)
            EXPECT_TRUE (showsFrameExactly (render (*button), strip, 1));
        else
            EXPECT_EQ (drawnFrame (render (*button), 2), nothingDrawn);

        static_cast<juce::Component&> (*button).mouseUp (e);
        EXPECT_EQ (clicks, 1);
        EXPECT_FALSE (button->getToggleState());
    }

    // After release, the OK button must show its idle frame 0 again.
    EXPECT_TRUE (showsFrameExactly (render (ok), strip, 0));
}
