/*
 * A toggling button that paints frame 1 of its two-frame strip while toggled on and frame 0
 * otherwise, leaving frame arithmetic and bounds checks to FilmStrip.
 */
#include "Vornel2StateButton.h"

#include "FilmStrip.h"

Vornel2StateButton::Vornel2StateButton (const juce::String& name)
    : juce::Button (name)
{
    setClickingTogglesState (true);
}

Vornel2StateButton::~Vornel2StateButton() = default;

void Vornel2StateButton::setImage (const juce::Image& image)
{
    FilmStrip::take (image, 2, image_, frameWidth_, frameHeight_);
    repaint();
}

void Vornel2StateButton::paintButton (juce::Graphics& g, bool, bool)
{
    FilmStrip::drawFrame (g, image_, getToggleState() ? 1 : 0, frameWidth_, frameHeight_, getLocalBounds());
}
