#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Momentary button drawn from a two-frame strip: frame 1 while held down, else frame 0. It keeps
// no state of its own and only reports clicks; without an image it is an invisible click area.
class Vornel2StateKickButton : public juce::Button
{
public:
    explicit Vornel2StateKickButton (const juce::String& name);
    ~Vornel2StateKickButton() override;

    // Takes a two-frame strip; an invalid image leaves the button drawing nothing.
    void setImage (const juce::Image& image);

protected:
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;

private:
    juce::Image image_;
    int frameWidth_ = 0;
    int frameHeight_ = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Vornel2StateKickButton)
};
