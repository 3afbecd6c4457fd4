#include "VornelImage.h"

#include "FilmStrip.h"

VornelImage::VornelImage (const juce::String& name)
    : juce::Component (name)
{
}

VornelImage::~VornelImage() = default;

void VornelImage::setImage (const juce::Image& image, int numFrames)
{
    image_ = image;

    if (image.isValid())
    {
        numFrames_ = numFrames;
        frameWidth_ = image.getWidth();
        frameHeight_ = FilmStrip::frameHeightOf (image, numFrames);
    }
    else
    {
        numFrames_ = 0;
    }

    repaint();
}

void VornelImage::setValue (float value)
{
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
    if (currentFrame_ >= numFrames_)
        return;

    FilmStrip::drawFrame (g, image_, currentFrame_, frameWidth_, frameHeight_, getLocalBounds());
}
