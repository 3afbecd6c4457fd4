#pragma once

#include <juce_graphics/juce_graphics.h>

// A film strip is one image holding numFrames equally tall frames stacked vertically, frame 0
// at the top. Every widget draws through these two functions, so the frame arithmetic and the
// bounds checks live in one place.
namespace FilmStrip
{
// Height of one frame (integer division); 0 for an empty image or a frame count below 1.
int frameHeightOf (const juce::Image& strip, int numFrames) noexcept;

// Takes a new strip into a widget's fields. The frame sizes follow a valid image only; an
// invalid one keeps the old sizes and draws nothing. Returns whether the image is valid.
bool take (const juce::Image& strip, int numFrames, juce::Image& image, int& frameWidth, int& frameHeight);

// Draws frame `frame` of the strip scaled into `destination`. A frame that does not lie wholly
// inside the image (a meter value outside 0..1, stale sizes) draws nothing, so no pixel outside
// the image is ever read. At its own size a frame is copied pixel for pixel, without blur.
void drawFrame (juce::Graphics& g, const juce::Image& strip, int frame, int frameWidth, int frameHeight,
                juce::Rectangle<int> destination);
} // namespace FilmStrip
