#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Toggling button drawn from a two-frame strip: frame 0 off, frame 1 on.
class Vornel2StateButton : public juce::Button
{
public:
    explicit Vornel2StateButton (const juce::String& name);
    ~Vornel2StateButton() override;

    // Takes a two-frame strip; an invalid image leaves the button drawing nothing.
    void setImage (const juce::Image& image);

protected:
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;

private:
    juce::Image image_;
    int frameWidth_ = 0;
    int frameHeight_ = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Vornel2StateButton)
};
