#pragma once

#include "ArtworkFonts.h"

#include <vector>

struct ArtworkAsset
{
    juce::String fileName;
    juce::Image image; // Image::RGB for strips (written without alpha), Image::ARGB otherwise
};

// Draws every image of the editor and its panels. Pure drawing: the same fonts give the same
// pixels on every run.
class ArtworkPainter
{
public:
    explicit ArtworkPainter (const ArtworkFonts& fonts);

    std::vector<ArtworkAsset> paintAll() const;

private:
    juce::Image paintFrontPanel() const;
    void paintFace (juce::Graphics& g) const;
    void paintLogo (juce::Graphics& g, juce::Rectangle<float> area) const;

    // One opaque strip whose frames start from the front panel beneath `bounds`.
    juce::Image strip (juce::Rectangle<int> bounds, int frames,
                       const std::function<void (juce::Graphics&, int)>& paintFrame) const;

    juce::Image knobStrip (juce::Rectangle<int> bounds, float skirtRadius) const;
    juce::Image typeSelectorStrip() const;
    juce::Image footswitchStrip() const;
    juce::Image meterStrip() const;
    juce::Image clipLightStrip() const;
    juce::Image abSwitchStrip() const;
    juce::Image
    keyStrip (juce::Rectangle<int> bounds,
              const std::function<void (juce::Graphics&, juce::Rectangle<float>, juce::Colour)>& label) const;
    juce::Image oversamplingStrip (int index) const;

    juce::Image dialogButtonStrip (const juce::String& text) const;
    juce::Image panelBackground() const;
    juce::Image alertOverlay (bool warning) const;
    juce::Image browserBackground() const;
    juce::Image browserTitle() const;
    juce::Image aboutPicture() const;

    const ArtworkFonts& fonts_;
    juce::Image face_;
};
