/*
 * A momentary button that paints frame 1 of its two-frame strip only while pressed; painting never
 * reads the toggle state, so the frame follows the press alone.
 */
#include "Vornel2StateKickButton.h"

#include "FilmStrip.h"

Vornel2StateKickButton::Vornel2StateKickButton (const juce::String& name)
    : juce::Button (name)
{
}

Vornel2StateKickButton::~Vornel2StateKickButton() = default;

void Vornel2StateKickButton::setImage (const juce::Image& image)
{
    FilmStrip::take (image, 2, image_, frameWidth_, frameHeight_);
    repaint();
}

void Vornel2StateKickButton::paintButton (juce::Graphics& g, bool, bool shouldDrawButtonAsDown)
{
    FilmStrip::drawFrame (g, image_, shouldDrawButtonAsDown ? 1 : 0, frameWidth_, frameHeight_,
                          getLocalBounds());
}
