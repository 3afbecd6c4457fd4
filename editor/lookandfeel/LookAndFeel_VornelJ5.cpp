/*
 * Sets the dark scheme's colours for the framework's widgets in the constructor. It also overrides
 * the drawing of scrollbars, toggle buttons with their tick boxes, the file browser's up button,
 * popup menu backgrounds and level meters. The drawing methods mostly read colours through
 * findColour, so they follow the ids set in the constructor. The level meter instead uses this
 * file's colour constants directly, so changing its ids has no effect on it.
 */
#include "LookAndFeel_VornelJ5.h"

namespace
{
const juce::Colour nearBlack (0xff121011);
const juce::Colour darkGrey (0xff232323);
const juce::Colour grey (0xff353535);
const juce::Colour lightGrey (0xffaeaeae);
const juce::Colour white (0xffffffff);
const juce::Colour faintWhite (0x73ffffff);     // outlines: white at alpha 115
const juce::Colour menuBackground (0xe6232323); // dark grey at alpha 230: menus show a hint of the editor
} // namespace

LookAndFeel_VornelJ5::LookAndFeel_VornelJ5()
{
    setColour (juce::ComboBox::backgroundColourId, nearBlack);
    setColour (juce::ComboBox::textColourId, white);
    setColour (juce::ComboBox::outlineColourId, faintWhite);
    setColour (juce::ComboBox::buttonColourId, white);
    setColour (juce::ComboBox::arrowColourId, white);
    setColour (juce::ComboBox::focusedOutlineColourId, faintWhite);

    setColour (juce::PopupMenu::backgroundColourId, menuBackground);
    setColour (juce::PopupMenu::textColourId, white);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, white);
    setColour (juce::PopupMenu::highlightedTextColourId, darkGrey);

    setColour (juce::DirectoryContentsDisplayComponent::highlightColourId, white);
    setColour (juce::DirectoryContentsDisplayComponent::highlightedTextColourId, darkGrey);
    setColour (juce::DirectoryContentsDisplayComponent::textColourId, white);

    setColour (juce::ListBox::backgroundColourId, nearBlack);
    setColour (juce::ListBox::textColourId, white);
    setColour (juce::ListBox::outlineColourId, faintWhite);

    setColour (juce::TextEditor::backgroundColourId, nearBlack);
    setColour (juce::TextEditor::textColourId, white);
    setColour (juce::TextEditor::highlightColourId, white);
    setColour (juce::TextEditor::highlightedTextColourId, darkGrey);
    setColour (juce::TextEditor::focusedOutlineColourId, faintWhite);
    setColour (juce::TextEditor::outlineColourId, faintWhite);

    setColour (juce::FileBrowserComponent::currentPathBoxArrowColourId, white);
    setColour (juce::FileBrowserComponent::currentPathBoxBackgroundColourId, nearBlack);
    setColour (juce::FileBrowserComponent::currentPathBoxTextColourId, white);
    setColour (juce::FileBrowserComponent::filenameBoxBackgroundColourId, nearBlack);
    setColour (juce::FileBrowserComponent::filenameBoxTextColourId, white);

    setColour (juce::Label::textColourId, white);
    setColour (juce::Label::backgroundWhenEditingColourId, nearBlack);
    setColour (juce::Label::textWhenEditingColourId, white);
    setColour (juce::Label::outlineWhenEditingColourId, faintWhite);

    setColour (juce::CaretComponent::caretColourId, white);

    // Thumb and track share one grey, but drawScrollbar paints only the thumb.
    setColour (juce::ScrollBar::thumbColourId, grey);
    setColour (juce::ScrollBar::trackColourId, grey);

    setColour (juce::TextButton::buttonColourId, lightGrey);
    setColour (juce::TextButton::buttonOnColourId, lightGrey);
    setColour (juce::TextButton::textColourOnId, nearBlack);
    setColour (juce::TextButton::textColourOffId, nearBlack);

    setColour (juce::AlertWindow::backgroundColourId, darkGrey);
    setColour (juce::AlertWindow::textColourId, white);
    setColour (juce::AlertWindow::outlineColourId, faintWhite);

    setColour (juce::TooltipWindow::backgroundColourId, darkGrey);
    setColour (juce::TooltipWindow::textColourId, white);
    setColour (juce::TooltipWindow::outlineColourId, faintWhite);

    setColour (juce::BubbleComponent::backgroundColourId, darkGrey);
    setColour (juce::BubbleComponent::outlineColourId, faintWhite);

    setColour (juce::ToggleButton::textColourId, faintWhite);
    setColour (juce::ToggleButton::tickColourId, white);
    setColour (juce::ToggleButton::tickDisabledColourId, faintWhite);
}

void LookAndFeel_VornelJ5::drawScrollbar (juce::Graphics& g, juce::ScrollBar& scrollbar, int x, int y,
                                          int width, int height, bool isScrollbarVertical,
                                          int thumbStartPosition, int thumbSize, bool isMouseOver,
                                          bool isMouseDown)
{
    // A flat thumb only: the track stays the list's own background.
    juce::Path thumb;

    // A zero thumb size leaves the path empty, so fillPath draws nothing.
    if (thumbSize > 0)
    {
        if (isScrollbarVertical)
            thumb.addRectangle ((float)x, (float)thumbStartPosition, (float)width, (float)thumbSize);
        else
            thumb.addRectangle ((float)thumbStartPosition, (float)y, (float)thumbSize, (float)height);
    }

    auto colour = scrollbar.findColour (juce::ScrollBar::thumbColourId, true);

    // Hover and press shift the grey slightly toward black or white, whichever contrasts with it.
    if (isMouseOver || isMouseDown)
        colour = colour.contrasting (0.05f);

    g.setColour (colour);
    g.fillPath (thumb);
}

void LookAndFeel_VornelJ5::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                             bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto height = button.getHeight();
    // The text is three quarters of the button's height, capped at 15. A 16-pixel button gets 12,
    // and the tick box is 10% wider, 13.2.
    const auto fontSize = juce::jmin ((float)height * 0.75f, 15.0f);
    const auto tickWidth = fontSize * 1.1f;

    // The call is class-qualified, so this class's drawTickBox is used even if a subclass
    // overrides it. The box sits 4 px from the left, centred vertically.
    LookAndFeel_VornelJ5::drawTickBox (g, button, 4.0f, ((float)height - tickWidth) * 0.5f, tickWidth,
                                       tickWidth, button.getToggleState(), button.isEnabled(),
                                       shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.setFont (fontSize);

    // A disabled button's text is drawn at half opacity.
    if (!button.isEnabled())
        g.setOpacity (0.5f);

    // Text starts 10 px past the tick width: 13.2 rounds to 13, giving 23. The width leaves 2 px
    // at the right and clamps to zero on narrow buttons.
    const auto left = juce::roundToInt (tickWidth) + 10;
    const auto textWidth = juce::jmax (0, juce::jmax (0, button.getWidth() - left) - 2);

    // Long text may wrap onto up to 10 lines within the button's height.
    g.drawFittedText (button.getButtonText(), {left, 0, textWidth, height}, juce::Justification::centredLeft,
                      10);
}

void LookAndFeel_VornelJ5::drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y,
                                        float w, float h, bool ticked, bool, bool, bool)
{
    // The outline always uses the disabled-tick colour; the enabled and highlight flags are
    // ignored.
    g.setColour (component.findColour (juce::ToggleButton::tickDisabledColourId));
    g.drawRoundedRectangle (x, y, w, h, 4.0f, 1.0f);

    if (ticked)
    {
        g.setColour (component.findColour (juce::ToggleButton::tickColourId));
        const auto tick = getTickShape (0.75f);
        // The tick is inset 4 px each side horizontally and 5 px vertically. Its sizes clamp at
        // zero, so a tiny box never gets negative bounds.
        g.fillPath (tick, tick.getTransformToScaleToFit (x + 4.0f, y + 5.0f, juce::jmax (0.0f, w - 8.0f),
                                                         juce::jmax (0.0f, h - 10.0f), false));
    }
}

juce::Button* LookAndFeel_VornelJ5::createFileBrowserGoUpButton()
{
    // The caller takes ownership of the returned button, as with the framework's other create
    // methods.
    auto* goUpButton = new juce::DrawableButton ("up", juce::DrawableButton::ImageOnButtonBackground);

    juce::Path arrowPath;
    // The arrow points up through a 100-unit box, with shaft thickness 40 and a head 100 wide and
    // 50 long. The button scales the image to fit.
    arrowPath.addArrow ({50.0f, 100.0f, 50.0f, 0.0f}, 40.0f, 100.0f, 50.0f);

    juce::DrawablePath arrowImage;
    // findColour reads this look-and-feel's own colour, so the arrow takes the near-black set for
    // TextButton::textColourOnId.
    arrowImage.setFill (findColour (juce::TextButton::textColourOnId));
    arrowImage.setPath (arrowPath);

    // setImages copies the drawable, so the local arrowImage may go out of scope.
    goUpButton->setImages (&arrowImage);
    return goUpButton;
}

void LookAndFeel_VornelJ5::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (findColour (juce::PopupMenu::backgroundColourId));

    // Alpha 115 matches faintWhite, so the menu border looks like the other outlines.
    g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha ((juce::uint8)115));
    g.drawRect (0, 0, width, height, 1);
}

void LookAndFeel_VornelJ5::drawLevelMeter (juce::Graphics& g, int width, int height, float level)
{
    g.setColour (nearBlack);
    g.fillRect (0, 0, width, height);
    g.setColour (faintWhite);
    g.drawRect (0, 0, width, height, 1);

    constexpr int numBlocks = 7;
    // The width minus 2 px on each side is split into 7 equal pitches. Each block fills 94% of its
    // pitch and is centred by a 3% offset. With width 74, pitch is 10, a block is 9.4 and the
    // first starts at x 2.3.
    const auto pitch = ((float)width - 4.0f) / (float)numBlocks;
    const auto blockWidth = pitch * 0.94f;
    const auto offset = pitch * 0.03f;
    // Level 0.6 gives 4.2, which rounds to 4 lit blocks. A level of 1 or more lights all 7,
    // because the loop stops at 7.
    const auto lit = juce::roundToInt (level * (float)numBlocks);

    for (int i = 0; i < numBlocks; ++i)
    {
        // Blocks past the level are translucent white. Lit blocks are white, except the last,
        // index 6, which is red.
        if (i >= lit)
            g.setColour (juce::Colour (0x80ffffff));
        else if (i < numBlocks - 1)
            g.setColour (white);
        else
            g.setColour (juce::Colour (0xffff0000)); // the top block warns of clipping

        // Each block leaves 2 px top and bottom inside the outline.
        g.fillRect (juce::Rectangle<float> ((float)i * pitch + 2.0f + offset, 2.0f, blockWidth,
                                            (float)height - 4.0f));
    }
}
