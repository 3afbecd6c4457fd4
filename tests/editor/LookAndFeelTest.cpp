/*
 * Tests LookAndFeel_VornelJ5's colour table and its drawing of the level meter, toggle button,
 * scroll bar, popup menu background and file browser go-up button. RecordingContext wraps a
 * software renderer and forwards every call to it. It also logs the bounds, colour and opacity of
 * each fill and the position of each glyph, so a test can draw through a juce::Graphics on it and
 * then check the logged list exactly. The fixture keeps one GUI initialiser for the whole suite
 * and builds a new look-and-feel for each test. ScopedLookAndFeel attaches that look-and-feel to a
 * component and detaches it before the component is destroyed.
 */
#include "editor/lookandfeel/LookAndFeel_VornelJ5.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Renders into an image like any software context and records what was filled, where, and
// in which colour, so geometry can be checked exactly rather than through anti-aliased pixels.
class RecordingContext : public juce::LowLevelGraphicsContext
{
public:
    // One logged fill. Its bounds are the coordinates handed to the context, with only a path's
    // own transform applied; offsets from setOrigin or addTransform are not included, so the tests
    // draw at origin zero.
    struct Fill
    {
        juce::Rectangle<float> bounds;
        juce::Colour colour;
        float opacity;
    };

    // One logged glyph: x is the horizontal translation of the glyph's transform, and fontHeight
    // is read from the renderer's current font at draw time.
    struct Glyph
    {
        float x;
        float fontHeight;
        juce::Colour colour;
        float opacity;
    };

    // Drawing still reaches the image, so a test can check real pixels as well as the log, as the
    // popup menu and empty scroll bar tests do.
    explicit RecordingContext (const juce::Image& image)
        : inner_ (image)
    {
    }

    // Entries are kept in call order, and tests index them by that order.
    std::vector<Fill> fills;
    std::vector<Glyph> glyphs;

    // These calls pass straight to the software renderer, so clipping, transforms and fonts behave
    // as they would in a normal paint.
    bool isVectorDevice() const override { return false; }
    void setOrigin (juce::Point<int> o) override { inner_.setOrigin (o); }
    void addTransform (const juce::AffineTransform& t) override { inner_.addTransform (t); }
    float getPhysicalPixelScaleFactor() override { return inner_.getPhysicalPixelScaleFactor(); }
    bool clipToRectangle (const juce::Rectangle<int>& r) override { return inner_.clipToRectangle (r); }
    bool clipToRectangleList (const juce::RectangleList<int>& r) override
    {
        return inner_.clipToRectangleList (r);
    }
    void excludeClipRectangle (const juce::Rectangle<int>& r) override { inner_.excludeClipRectangle (r); }
    void clipToPath (const juce::Path& p, const juce::AffineTransform& t) override
    {
        inner_.clipToPath (p, t);
    }
    void clipToImageAlpha (const juce::Image& i, const juce::AffineTransform& t) override
    {
        inner_.clipToImageAlpha (i, t);
    }
    bool clipRegionIntersects (const juce::Rectangle<int>& r) override
    {
        return inner_.clipRegionIntersects (r);
    }
    juce::Rectangle<int> getClipBounds() const override { return inner_.getClipBounds(); }
    bool isClipEmpty() const override { return inner_.isClipEmpty(); }

    // The colour and opacity are pushed alongside the renderer's own state, so a later restore
    // puts back the values the log reports.
    void saveState() override
    {
        inner_.saveState();
        stack_.push_back (state_);
    }

    // This must pair with an earlier saveState, because it reads and pops the back of stack_.
    void restoreState() override
    {
        inner_.restoreState();
        state_ = stack_.back();
        stack_.pop_back();
    }

    void beginTransparencyLayer (float o) override { inner_.beginTransparencyLayer (o); }
    void endTransparencyLayer() override { inner_.endTransparencyLayer(); }

    // Only the FillType's plain colour is kept, so a gradient or image fill is logged with
    // whatever colour the FillType holds.
    void setFill (const juce::FillType& f) override
    {
        inner_.setFill (f);
        state_.colour = f.colour;
    }

    // Opacity is logged apart from the colour; the disabled toggle button case expects 0.5 here
    // while its colour keeps full ARGB.
    void setOpacity (float o) override
    {
        inner_.setOpacity (o);
        state_.opacity = o;
    }

    void setInterpolationQuality (juce::Graphics::ResamplingQuality q) override
    {
        inner_.setInterpolationQuality (q);
    }

    // The integer rectangle is converted to float, so both fillRect overloads log the same kind of
    // entry.
    void fillRect (const juce::Rectangle<int>& r, bool replace) override
    {
        record (r.toFloat());
        inner_.fillRect (r, replace);
    }

    void fillRect (const juce::Rectangle<float>& r) override
    {
        record (r);
        inner_.fillRect (r);
    }

    // A whole list is logged as one entry holding the list's overall bounds.
    void fillRectList (const juce::RectangleList<float>& list) override
    {
        record (list.getBounds());
        inner_.fillRectList (list);
    }

    // A stroked outline reaches the context as a filled path, so its logged bounds include the
    // stroke width. A 16.5 square with a 1-pixel outline logs as 17.5 wide, starting half a pixel
    // out.
    void fillPath (const juce::Path& p, const juce::AffineTransform& t) override
    {
        record (p.getBoundsTransformed (t));
        inner_.fillPath (p, t);
    }

    // Images and lines are drawn but not logged; a test that must prove nothing was drawn checks
    // the pixels instead.
    void drawImage (const juce::Image& i, const juce::AffineTransform& t) override
    {
        inner_.drawImage (i, t);
    }
    void drawLine (const juce::Line<float>& l) override { inner_.drawLine (l); }
    void setFont (const juce::Font& f) override { inner_.setFont (f); }
    const juce::Font& getFont() override { return inner_.getFont(); }

    // For the first glyph of a line, the translation gives where the text starts.
    void drawGlyph (int glyphNumber, const juce::AffineTransform& t) override
    {
        glyphs.push_back ({t.getTranslationX(), inner_.getFont().getHeight(), state_.colour, state_.opacity});
        inner_.drawGlyph (glyphNumber, t);
    }

private:
    // Colour starts as a default juce::Colour and opacity as 1 until setFill or setOpacity changes
    // them.
    struct State
    {
        juce::Colour colour;
        float opacity = 1.0f;
    };

    void record (juce::Rectangle<float> bounds) { fills.push_back ({bounds, state_.colour, state_.opacity}); }

    juce::LowLevelGraphicsSoftwareRenderer inner_;
    State state_;
    std::vector<State> stack_;
};

// Allows for float rounding in the computed geometry while still catching any fractional-pixel
// error of a noticeable size.
constexpr float tolerance = 1.0e-3f;

// Each value is compared separately, so a failure names the exact value that differs.
void expectBounds (juce::Rectangle<float> actual, float x, float y, float w, float h)
{
    EXPECT_NEAR (actual.getX(), x, tolerance);
    EXPECT_NEAR (actual.getY(), y, tolerance);
    EXPECT_NEAR (actual.getWidth(), w, tolerance);
    EXPECT_NEAR (actual.getHeight(), h, tolerance);
}

class LookAndFeelTest : public ::testing::Test
{
protected:
    // One GUI initialiser serves every test in the suite and exists before any fixture builds its
    // look-and-feel member.
    static void SetUpTestSuite() { gui_ = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    static void TearDownTestSuite() { gui_.reset(); }

    // A new instance is made for each test, so colours changed in one test never carry into
    // another.
    LookAndFeel_VornelJ5 lf;

private:
    static std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui_;
};

std::unique_ptr<juce::ScopedJuceInitialiser_GUI> LookAndFeelTest::gui_;

// Sets a look-and-feel on a component for the length of a test and takes it off again before
// either goes away.
struct ScopedLookAndFeel
{
    // Declared after the component it wraps, so it is destroyed first and the component never
    // holds a look-and-feel that is already gone.
    ScopedLookAndFeel (juce::Component& c, juce::LookAndFeel& lf)
        : component (c)
    {
        c.setLookAndFeel (&lf);
    }
    ~ScopedLookAndFeel() { component.setLookAndFeel (nullptr); }
    // The component must outlive this object, because the destructor calls back into it.
    juce::Component& component;
};
} // namespace

// Each row ties a colour id to its fixed framework number and to the ARGB value the scheme gives
// it.
TEST_F (LookAndFeelTest, ColourTableHoldsEveryIdOfTheScheme)
{
    struct Case
    {
        const char* name;
        int id;
        int idValue; // the framework's number for the id, which stored settings and tests rely on
        juce::uint32 argb;
    };

    const Case cases[] = {
        {"ComboBox background", juce::ComboBox::backgroundColourId, 0x1000b00, 0xff121011},
        {"ComboBox text", juce::ComboBox::textColourId, 0x1000a00, 0xffffffff},
        {"ComboBox outline", juce::ComboBox::outlineColourId, 0x1000c00, 0x73ffffff},
        {"ComboBox button", juce::ComboBox::buttonColourId, 0x1000d00, 0xffffffff},
        {"ComboBox arrow", juce::ComboBox::arrowColourId, 0x1000e00, 0xffffffff},
        {"ComboBox focused outline", juce::ComboBox::focusedOutlineColourId, 0x1000f00, 0x73ffffff},
        {"PopupMenu background", juce::PopupMenu::backgroundColourId, 0x1000700, 0xe6232323},
        {"PopupMenu text", juce::PopupMenu::textColourId, 0x1000600, 0xffffffff},
        {"PopupMenu highlighted background", juce::PopupMenu::highlightedBackgroundColourId, 0x1000900,
         0xffffffff},
        {"PopupMenu highlighted text", juce::PopupMenu::highlightedTextColourId, 0x1000800, 0xff232323},
        {"file list highlight", juce::DirectoryContentsDisplayComponent::highlightColourId, 0x1000540,
         0xffffffff},
        {"file list highlighted text", juce::DirectoryContentsDisplayComponent::highlightedTextColourId,
         0x1000542, 0xff232323},
        {"file list text", juce::DirectoryContentsDisplayComponent::textColourId, 0x1000541, 0xffffffff},
        {"ListBox background", juce::ListBox::backgroundColourId, 0x1002800, 0xff121011},
        {"ListBox text", juce::ListBox::textColourId, 0x1002820, 0xffffffff},
        {"ListBox outline", juce::ListBox::outlineColourId, 0x1002810, 0x73ffffff},
        {"TextEditor background", juce::TextEditor::backgroundColourId, 0x1000200, 0xff121011},
        {"TextEditor text", juce::TextEditor::textColourId, 0x1000201, 0xffffffff},
        {"TextEditor highlight", juce::TextEditor::highlightColourId, 0x1000202, 0xffffffff},
        {"TextEditor highlighted text", juce::TextEditor::highlightedTextColourId, 0x1000203, 0xff232323},
        {"TextEditor focused outline", juce::TextEditor::focusedOutlineColourId, 0x1000206, 0x73ffffff},
        {"TextEditor outline", juce::TextEditor::outlineColourId, 0x1000205, 0x73ffffff},
        {"path box arrow", juce::FileBrowserComponent::currentPathBoxArrowColourId, 0x1000642, 0xffffffff},
        {"path box background", juce::FileBrowserComponent::currentPathBoxBackgroundColourId, 0x1000640,
         0xff121011},
        {"path box text", juce::FileBrowserComponent::currentPathBoxTextColourId, 0x1000641, 0xffffffff},
        {"file name box background", juce::FileBrowserComponent::filenameBoxBackgroundColourId, 0x1000643,
         0xff121011},
        {"file name box text", juce::FileBrowserComponent::filenameBoxTextColourId, 0x1000644, 0xffffffff},
        {"Label text", juce::Label::textColourId, 0x1000281, 0xffffffff},
        {"Label background when editing", juce::Label::backgroundWhenEditingColourId, 0x1000283, 0xff121011},
        {"Label text when editing", juce::Label::textWhenEditingColourId, 0x1000284, 0xffffffff},
        {"Label outline when editing", juce::Label::outlineWhenEditingColourId, 0x1000285, 0x73ffffff},
        {"caret", juce::CaretComponent::caretColourId, 0x1000204, 0xffffffff},
        {"ScrollBar thumb", juce::ScrollBar::thumbColourId, 0x1000400, 0xff353535},
        {"ScrollBar track", juce::ScrollBar::trackColourId, 0x1000401, 0xff353535},
        {"TextButton", juce::TextButton::buttonColourId, 0x1000100, 0xffaeaeae},
        {"TextButton on", juce::TextButton::buttonOnColourId, 0x1000101, 0xffaeaeae},
        {"TextButton text on", juce::TextButton::textColourOnId, 0x1000103, 0xff121011},
        {"TextButton text off", juce::TextButton::textColourOffId, 0x1000102, 0xff121011},
        {"AlertWindow background", juce::AlertWindow::backgroundColourId, 0x1001800, 0xff232323},
        {"AlertWindow text", juce::AlertWindow::textColourId, 0x1001810, 0xffffffff},
        {"AlertWindow outline", juce::AlertWindow::outlineColourId, 0x1001820, 0x73ffffff},
        {"TooltipWindow background", juce::TooltipWindow::backgroundColourId, 0x1001b00, 0xff232323},
        {"TooltipWindow text", juce::TooltipWindow::textColourId, 0x1001c00, 0xffffffff},
        {"TooltipWindow outline", juce::TooltipWindow::outlineColourId, 0x1001c10, 0x73ffffff},
        {"BubbleComponent background", juce::BubbleComponent::backgroundColourId, 0x1000af0, 0xff232323},
        {"BubbleComponent outline", juce::BubbleComponent::outlineColourId, 0x1000af1, 0x73ffffff},
        {"ToggleButton text", juce::ToggleButton::textColourId, 0x1006501, 0x73ffffff},
        {"ToggleButton tick", juce::ToggleButton::tickColourId, 0x1006502, 0xffffffff},
        {"ToggleButton tick disabled", juce::ToggleButton::tickDisabledColourId, 0x1006503, 0x73ffffff},
    };

    // The first check pins the framework's numbering. isColourSpecified then proves the
    // look-and-feel sets the colour itself rather than falling back to a default, and findColour
    // checks the exact value.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (c.id, c.idValue);
        EXPECT_TRUE (lf.isColourSpecified (c.idValue));
        EXPECT_EQ (lf.findColour (c.idValue).getARGB(), c.argb);
    }

    // Everything else keeps the framework's colours.
    juce::LookAndFeel_V3 base;

    // Four ids outside the table are sampled, and each must match a plain LookAndFeel_V3.
    for (const auto id : {(int)juce::Slider::thumbColourId, (int)juce::ResizableWindow::backgroundColourId,
                          (int)juce::PopupMenu::headerTextColourId, (int)juce::Slider::textBoxTextColourId})
        EXPECT_EQ (lf.findColour (id), base.findColour (id)) << std::hex << id;
}

TEST_F (LookAndFeelTest, LevelMeterLightsRoundedBlocksWithTheLastInRed)
{
    // An unlit block is white at about half alpha, a lit one is opaque white, and the last block
    // turns red only at full level.
    const juce::uint32 off = 0x80ffffff, on = 0xffffffff, red = 0xffff0000;

    struct Case
    {
        float level;
        juce::uint32 blocks[7];
    };

    // With 7 blocks, the lit count is level × 7 rounded. For example 0.9 gives 6.3, so 6 are lit,
    // and 0.07 gives 0.49, so none are lit.
    const Case cases[] = {
        {0.5f, {on, on, on, on, off, off, off}}, // 3.5 rounds to 4
        {1.0f, {on, on, on, on, on, on, red}},
        {0.9f, {on, on, on, on, on, on, off}}, // red only with every block lit
        {0.07f, {off, off, off, off, off, off, off}},
        {0.0f, {off, off, off, off, off, off, off}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.level);

        // 74 wide: a block pitch of exactly 10 pixels.
        juce::Image image (juce::Image::ARGB, 74, 20, true);
        RecordingContext context (image);
        {
            juce::Graphics g (context);
            lf.drawLevelMeter (g, 74, 20, c.level);
        }

        // Nine fills in this order: the background, the outline over the same 74 × 20 area, then
        // the 7 blocks from left to right.
        ASSERT_EQ (context.fills.size(), 9u);

        expectBounds (context.fills[0].bounds, 0.0f, 0.0f, 74.0f, 20.0f);
        EXPECT_EQ (context.fills[0].colour.getARGB(), 0xff121011u);
        expectBounds (context.fills[1].bounds, 0.0f, 0.0f, 74.0f, 20.0f);
        EXPECT_EQ (context.fills[1].colour.getARGB(), 0x73ffffffu);

        for (int i = 0; i < 7; ++i)
        {
            SCOPED_TRACE (i);
            const auto& block = context.fills[(size_t)(2 + i)];
            // Block i starts at 2.3 + 10·i and is 9.4 wide, leaving a 0.6 gap. For example, block
            // 6 spans 62.3 to 71.7, inside the 74-pixel width.
            expectBounds (block.bounds, (float)i * 10.0f + 2.3f, 2.0f, 9.4f, 16.0f);
            EXPECT_EQ (block.colour.getARGB(), c.blocks[i]);
        }
    }
}

TEST_F (LookAndFeelTest, ToggleButtonPlacesTickBoxAndTextForItsHeight)
{
    struct Case
    {
        bool ticked;
        bool enabled;
    };

    // Covers three cases: unticked, ticked, and ticked under a disabled parent, which shows the
    // disabled drawing path.
    for (const auto c : {Case{false, true}, Case{true, true}, Case{true, false}})
    {
        SCOPED_TRACE (juce::String (c.ticked ? "ticked" : "clear") + (c.enabled ? "" : ", disabled parent"));

        juce::Component parent;
        juce::ToggleButton button ("Show sub-folders");
        parent.addAndMakeVisible (button);
        ScopedLookAndFeel scoped (button, lf);
        button.setBounds (0, 0, 200, 40);
        button.setToggleState (c.ticked, juce::dontSendNotification);
        // Disabling the parent, not the button, still makes the button draw as disabled, which the
        // glyph opacity of 0.5 below confirms.
        parent.setEnabled (c.enabled);

        juce::Image image (juce::Image::ARGB, 200, 40, true);
        RecordingContext context (image);
        {
            juce::Graphics g (context);
            lf.drawToggleButton (g, button, false, false);
        }

        // Font 15, tick box 16.5 square at (4, 11.75): its 1-pixel outline straddles the edges.
        ASSERT_EQ (context.fills.size(), c.ticked ? 2u : 1u);
        // The box is centred in the 40-pixel height, (40 − 16.5) / 2 = 11.75, and its outline
        // stroke widens it by half a pixel on each side.
        expectBounds (context.fills[0].bounds, 3.5f, 11.25f, 17.5f, 17.5f);
        EXPECT_EQ (context.fills[0].colour.getARGB(), 0x73ffffffu);

        if (c.ticked)
        {
            // The tick is stretched into the box inset by 4 across and 5 down.
            expectBounds (context.fills[1].bounds, 8.0f, 16.75f, 8.5f, 6.5f);
            EXPECT_EQ (context.fills[1].colour.getARGB(), 0xffffffffu);
        }

        // Text from x = 16 + 10, 16.5 having gone to the even neighbour.
        ASSERT_FALSE (context.glyphs.empty());
        EXPECT_FLOAT_EQ (context.glyphs.front().x, 26.0f);

        for (const auto& glyph : context.glyphs)
        {
            EXPECT_FLOAT_EQ (glyph.fontHeight, 15.0f);
            EXPECT_EQ (glyph.colour.getARGB(), 0x73ffffffu);
            // The text keeps the faint outline colour in every case; only the opacity shows
            // whether the button is disabled.
            EXPECT_FLOAT_EQ (glyph.opacity, c.enabled ? 1.0f : 0.5f);
        }
    }
}

TEST_F (LookAndFeelTest, ScrollBarDrawsAFlatThumbOnly)
{
    struct Case
    {
        const char* what;
        bool vertical;
        int thumbStart;
        int thumbSize;
        bool mouseOver;
        juce::Rectangle<float> thumb; // empty: nothing drawn
    };

    const Case cases[] = {
        {"vertical", true, 20, 30, false, {0.0f, 20.0f, 10.0f, 30.0f}},
        {"horizontal", false, 20, 30, false, {20.0f, 0.0f, 30.0f, 10.0f}},
        {"hovered", true, 20, 30, true, {0.0f, 20.0f, 10.0f, 30.0f}},
        {"empty", true, 20, 0, false, {}},
        {"empty and hovered", false, 20, 0, true, {}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        juce::ScrollBar scrollBar (c.vertical);
        ScopedLookAndFeel scoped (scrollBar, lf);
        // The bar is 10 pixels thick and 100 long in either direction, so a case's thumb rectangle
        // swaps its axes with the direction.
        const auto width = c.vertical ? 10 : 100, height = c.vertical ? 100 : 10;

        juce::Image image (juce::Image::ARGB, width, height, true);
        RecordingContext context (image);
        {
            juce::Graphics g (context);
            lf.drawScrollbar (g, scrollBar, 0, 0, width, height, c.vertical, c.thumbStart, c.thumbSize,
                              c.mouseOver, false);
        }

        // An empty thumb must leave no logged fill and an untouched transparent image. The pixel
        // scan also catches drawing by calls that are not logged.
        if (c.thumb.isEmpty())
        {
            EXPECT_TRUE (context.fills.empty());

            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;

            continue;
        }

        // A single fill means the track is never painted, only the thumb.
        ASSERT_EQ (context.fills.size(), 1u);
        expectBounds (context.fills[0].bounds, c.thumb.getX(), c.thumb.getY(), c.thumb.getWidth(),
                      c.thumb.getHeight());

        // Hovering lifts the dark thumb a little towards white.
        const auto colour = context.fills[0].colour;

        // The hover colour comes from contrasting(0.05) on the thumb colour, so it changes if the
        // scheme's thumb colour changes.
        if (c.mouseOver)
            EXPECT_EQ (colour.getARGB(), juce::Colour (0xff353535).contrasting (0.05f).getARGB());
        else
            EXPECT_EQ (colour.getARGB(), 0xff353535u);
    }
}

// findColour searches the component's parents, so a colour set on the parent must reach a bar that
// has no look-and-feel or colour of its own.
TEST_F (LookAndFeelTest, ScrollBarThumbTakesAColourSetOnAParent)
{
    juce::Component parent;
    juce::ScrollBar scrollBar (true);
    // addChildComponent leaves the bar hidden, but drawScrollbar is called directly, so being
    // visible does not matter here.
    parent.addChildComponent (scrollBar);
    ScopedLookAndFeel scoped (parent, lf); // as in the editor: the scheme is inherited, not set on the bar
    parent.setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xff808080));

    juce::Image image (juce::Image::ARGB, 10, 100, true);
    RecordingContext context (image);
    {
        juce::Graphics g (context);
        lf.drawScrollbar (g, scrollBar, 0, 0, 10, 100, true, 0, 50, false, false);
    }

    ASSERT_EQ (context.fills.size(), 1u);
    EXPECT_EQ (context.fills[0].colour.getARGB(), 0xff808080u);
}

TEST_F (LookAndFeelTest, PopupMenuIsTranslucentWithAFaintOutline)
{
    juce::Image image (juce::Image::ARGB, 100, 50, true);
    RecordingContext context (image);
    {
        juce::Graphics g (context);
        lf.drawPopupMenuBackground (g, 100, 50);
    }

    // The translucent fill comes first and the outline second, both covering the full menu area.
    ASSERT_EQ (context.fills.size(), 2u);
    expectBounds (context.fills[0].bounds, 0.0f, 0.0f, 100.0f, 50.0f);
    EXPECT_EQ (context.fills[0].colour.getARGB(), 0xe6232323u);
    expectBounds (context.fills[1].bounds, 0.0f, 0.0f, 100.0f, 50.0f);
    EXPECT_EQ (context.fills[1].colour.getARGB(), 0x73ffffffu);

    // The menu lets the editor show through; only the one-pixel rim is lighter.
    EXPECT_EQ (image.getPixelAt (50, 25).getAlpha(), 230);
    EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 230);
    // On the rim the outline is blended over the background, so that pixel is both more opaque and
    // brighter than its inner neighbour.
    EXPECT_GT (image.getPixelAt (0, 25).getAlpha(), 230);
    EXPECT_GT (image.getPixelAt (0, 25).getBrightness(), image.getPixelAt (1, 25).getBrightness());
    // The bottom-right corner is checked as well, so the outline must reach the far edges and not
    // stop a pixel short.
    EXPECT_GT (image.getPixelAt (99, 49).getBrightness(), image.getPixelAt (98, 48).getBrightness());
}

TEST_F (LookAndFeelTest, GoUpButtonIsADarkArrowOnAButton)
{
    std::unique_ptr<juce::Button> button (lf.createFileBrowserGoUpButton());
    auto* drawableButton = dynamic_cast<juce::DrawableButton*> (button.get());
    ASSERT_NE (drawableButton, nullptr);

    EXPECT_EQ (drawableButton->getName(), "up");
    EXPECT_EQ (drawableButton->getStyle(), juce::DrawableButton::ImageOnButtonBackground);

    auto* arrow = dynamic_cast<juce::DrawablePath*> (drawableButton->getNormalImage());
    ASSERT_NE (arrow, nullptr);
    EXPECT_EQ (arrow->getFill().colour.getARGB(), 0xff121011u);
    // The arrow path fills a 100-unit square starting at zero; the button scales it when drawing.
    expectBounds (arrow->getPath().getBounds(), 0.0f, 0.0f, 100.0f, 100.0f);
}
