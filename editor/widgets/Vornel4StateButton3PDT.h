#pragma once

#include "Vornel4StateButton.h"

// The on/off footswitch: a four-state button that dims to 0.4 opacity while it, or any
// component it sits in, is disabled.
class Vornel4StateButton3PDT : public Vornel4StateButton
{
public:
    explicit Vornel4StateButton3PDT (const juce::String& name);

protected:
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                      bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Vornel4StateButton3PDT)
};
