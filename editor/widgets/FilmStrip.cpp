/*
 * Cuts a vertical strip of equally tall frames into single frames. take records the strip with its
 * frame size, and drawFrame draws one band of it scaled into a destination.
 */
#include "FilmStrip.h"

namespace FilmStrip
{
int frameHeightOf (const juce::Image& strip, int numFrames) noexcept
{
    if (!strip.isValid() || numFrames < 1)
        return 0;

    // Integer division drops leftover rows: a 650-pixel strip of 64 frames gives 10-pixel frames.
    return strip.getHeight() / numFrames;
}

bool take (const juce::Image& strip, int numFrames, juce::Image& image, int& frameWidth, int& frameHeight)
{
    image = strip;

    if (!strip.isValid())
        return false;

    frameWidth = strip.getWidth();
    frameHeight = frameHeightOf (strip, numFrames);
    return true;
}

void drawFrame (juce::Graphics& g, const juce::Image& strip, int frame, int frameWidth, int frameHeight,
                juce::Rectangle<int> destination)
{
    if (!strip.isValid() || frame < 0 || frameWidth <= 0 || frameHeight <= 0 || destination.isEmpty())
        return;

    // 64-bit so that a wild frame index cannot overflow into a band that looks valid.
    const auto top = (juce::int64)frame * frameHeight;

    // Frame 3 of 10-pixel frames needs rows 30 to 39, so the strip must be at least 40 pixels
    // tall.
    if (frameWidth > strip.getWidth() || top + frameHeight > strip.getHeight())
        return;

    g.drawImage (strip, destination.getX(), destination.getY(), destination.getWidth(),
                 destination.getHeight(), 0, (int)top, frameWidth, frameHeight);
}
} // namespace FilmStrip
