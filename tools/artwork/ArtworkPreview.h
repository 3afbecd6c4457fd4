#pragma once

#include "ArtworkFonts.h"

// Composites the PNGs in `artworkFolder` the way the editor and its panels stack them, and
// writes the pictures (1x and 2x) into `outputFolder` for review.
bool renderArtworkPreview (const juce::File& artworkFolder, const juce::File& outputFolder,
                           const ArtworkFonts& fonts, juce::String& error);
