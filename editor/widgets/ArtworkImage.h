#pragma once

#include <juce_graphics/juce_graphics.h>

// Artwork is decoded from its compiled-in PNG each time a component takes it; no image cache
// keeps the large knob strips alive after the editor has closed.
inline juce::Image loadArtwork (const char* data, int size)
{
    return juce::ImageFileFormat::loadFrom (data, (size_t)size);
}
