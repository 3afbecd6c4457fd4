/*
 * A rotary slider that paints one frame of an N-frame strip, picked linearly from where the value
 * sits in its range.
 */
#include "VornelKnob.h"

#include "FilmStrip.h"

VornelKnob::VornelKnob (const juce::String& name)
    : juce::Slider (name)
{
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    setRange (0.0, 1.0, 1.0e-5);
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
}

VornelKnob::~VornelKnob() = default;

void VornelKnob::setImage (const juce::Image& image, int numFrames)
{
    numFrames_ = FilmStrip::take (image, numFrames, image_, frameWidth_, frameHeight_) ? numFrames : 0;
    repaint();
}

void VornelKnob::paint (juce::Graphics& g)
{
    // Without a valid image nothing is drawn.
    if (numFrames_ < 1)
        return;

    // Linear in the value: the knob strips are drawn for the unskewed range.
    const auto proportion = (getValue() - getMinimum()) / (getMaximum() - getMinimum());
    // On the 0..1 range with 101 frames, a value of 0.25 gives roundToInt (0.25 x 100) = frame 25.
    const auto frame = juce::roundToInt (proportion * (double)(numFrames_ - 1));

    FilmStrip::drawFrame (g, image_, frame, frameWidth_, frameHeight_, getLocalBounds());
}
