#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Indicator drawn from an N-frame strip, its frame chosen by a value from 0 to 1 (the input
// meter and the clip light). It repaints only when the frame changes, so a steady level costs
// nothing on the editor's refresh timer.
class VornelImage : public juce::Component
{
public:
    explicit VornelImage (const juce::String& name);
    ~VornelImage() override;

    // numFrames must be at least 1; an invalid image leaves the indicator drawing nothing.
    void setImage (const juce::Image& image, int numFrames);

    // Selects frame roundToInt ((numFrames - 1) x value). The value is not clamped: outside 0..1
    // it selects a frame outside the strip, which draws nothing.
    void setValue (float value);

    int getCurrentFrame() const;

    void paint (juce::Graphics& g) override;

private:
    juce::Image image_;
    int numFrames_ = 0;
    int currentFrame_ = 0;
    int frameWidth_ = 0;
    int frameHeight_ = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornelImage)
};
