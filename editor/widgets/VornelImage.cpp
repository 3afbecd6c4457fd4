/*
 * An indicator that maps a 0..1 value to one frame of an N-frame strip.
 */
#include "VornelImage.h"

#include "FilmStrip.h"

VornelImage::VornelImage (const juce::String& name)
    : juce::Component (name)
{
}

VornelImage::~VornelImage() = default;

void VornelImage::setImage (const juce::Image& image, int numFrames)
{
    numFrames_ = FilmStrip::take (image, numFrames, image_, frameWidth_, frameHeight_) ? numFrames : 0;
    repaint();
}

void VornelImage::setValue (float value)
{
    // With 11 frames, a value of 0.5 gives roundToInt (10 x 0.5) = frame 5.
    const auto frame = juce::roundToInt ((double)(numFrames_ - 1) * (double)value);

    if (frame == currentFrame_)
        return;

    currentFrame_ = frame;
    repaint();
}

int VornelImage::getCurrentFrame() const
{
    return currentFrame_;
}

void VornelImage::paint (juce::Graphics& g)
{
    // Frames past the end of the strip stop here; negative ones reach drawFrame, which draws
    // nothing outside the image.
    if (currentFrame_ >= numFrames_)
        return;

    FilmStrip::drawFrame (g, image_, currentFrame_, frameWidth_, frameHeight_, getLocalBounds());
}
