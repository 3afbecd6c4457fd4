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
    image_ = image;

    if (image.isValid())
    {
        frameWidth_ = image.getWidth();
        frameHeight_ = FilmStrip::frameHeightOf (image, 2);
    }

    repaint();
}

void Vornel2StateButton::paintButton (juce::Graphics& g, bool, bool)
{
    FilmStrip::drawFrame (g, image_, getToggleState() ? 1 : 0, frameWidth_, frameHeight_, getLocalBounds());
}
