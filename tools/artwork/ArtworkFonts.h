#pragma once

#include <juce_graphics/juce_graphics.h>

// The typefaces every image is drawn with, read straight from their font files so the artwork
// never depends on the machine's font configuration. The files come from the Debian package
// fonts-dejavu-core (/usr/share/fonts/truetype/dejavu).
class ArtworkFonts
{
public:
    // Loads DejaVuSans.ttf and DejaVuSans-Bold.ttf from the folder; false when either is missing.
    bool load (const juce::File& folder, juce::String& error);

    juce::Font regular (float height) const;
    juce::Font bold (float height) const;

    // The largest height (at most maxHeight, in steps of 0.25) at which every text fits its width.
    float fitHeight (bool useBold, const juce::StringArray& texts, const juce::Array<float>& widths,
                     float maxHeight) const;

private:
    juce::Typeface::Ptr regular_;
    juce::Typeface::Ptr bold_;
};
