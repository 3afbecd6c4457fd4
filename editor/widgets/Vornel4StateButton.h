#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Toggling button drawn from a four-frame strip: 0 off, 1 off and held, 2 on, 3 on and held.
// The footswitch derives from it.
class Vornel4StateButton : public juce::Button
{
public:
    explicit Vornel4StateButton (const juce::String& name);
    ~Vornel4StateButton() override;

    // Takes a four-frame strip; an invalid image leaves the button drawing nothing.
    void setImage (const juce::Image& image);

    virtual int getFrameHeight() const;
    virtual int getFrameWidth() const;

protected:
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;

    // The frame for the toggle state and the held-down flag.
    int frameFor (bool shouldDrawButtonAsDown) const;
    void drawFrame (juce::Graphics& g, int frame) const;

private:
    juce::Image image_;
    int frameWidth_ = 0;
    int frameHeight_ = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Vornel4StateButton)
};
