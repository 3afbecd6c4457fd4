#include "Vornel4StateButton3PDT.h"

Vornel4StateButton3PDT::Vornel4StateButton3PDT (const juce::String& name)
    : Vornel4StateButton (name)
{
}

void Vornel4StateButton3PDT::paintButton (juce::Graphics& g, bool, bool shouldDrawButtonAsDown)
{
    // isEnabled() is false when any parent is disabled as well.
    g.setOpacity (isEnabled() ? 1.0f : 0.4f);
    drawFrame (g, frameFor (shouldDrawButtonAsDown));
}
