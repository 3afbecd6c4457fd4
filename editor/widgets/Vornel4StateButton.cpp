/*
 * A toggling button that paints one of four strip frames, chosen from its toggle state and the
 * held-down flag; frameFor and drawFrame are also what the footswitch subclass calls from its own
 * paint.
 */
#include "Vornel4StateButton.h"

#include "FilmStrip.h"

Vornel4StateButton::Vornel4StateButton (const juce::String& name)
    : juce::Button (name)
{
    setClickingTogglesState (true);
}

Vornel4StateButton::~Vornel4StateButton() = default;

void Vornel4StateButton::setImage (const juce::Image& image)
{
    FilmStrip::take (image, 4, image_, frameWidth_, frameHeight_);
    repaint();
}

int Vornel4StateButton::getFrameHeight() const
{
    return FilmStrip::frameHeightOf (image_, 4);
}

int Vornel4StateButton::getFrameWidth() const
{
    return image_.isValid() ? image_.getWidth() : 0;
}

int Vornel4StateButton::frameFor (bool shouldDrawButtonAsDown) const
{
    // Held adds 1 and on adds 2, so on and held gives frame 3.
    return (shouldDrawButtonAsDown ? 1 : 0) + (getToggleState() ? 2 : 0);
}

void Vornel4StateButton::drawFrame (juce::Graphics& g, int frame) const
{
    FilmStrip::drawFrame (g, image_, frame, frameWidth_, frameHeight_, getLocalBounds());
}

void Vornel4StateButton::paintButton (juce::Graphics& g, bool, bool shouldDrawButtonAsDown)
{
    drawFrame (g, frameFor (shouldDrawButtonAsDown));
}
