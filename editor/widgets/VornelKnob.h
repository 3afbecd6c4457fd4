#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Rotary knob drawn from an N-frame strip: vertical drags move it, there is no text box, and
// the value runs from 0 to 1 in steps of 1e-5. All mouse and value handling is the slider's.
class VornelKnob : public juce::Slider
{
public:
    explicit VornelKnob (const juce::String& name);
    ~VornelKnob() override;

    // numFrames must be at least 1; an invalid image leaves the knob drawing nothing.
    void setImage (const juce::Image& image, int numFrames);

    void paint (juce::Graphics& g) override;

private:
    juce::Image image_;
    int numFrames_ = 0;
    int frameWidth_ = 0;
    int frameHeight_ = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VornelKnob)
};
