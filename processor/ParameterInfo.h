#pragma once

#include <juce_core/juce_core.h>

// What programs and documents know of a parameter: its index, name and step structure,
// and the rule that turns a plain value into the 0 to 1 number stored in programs.
struct ParameterInfo
{
    int index = 0;
    juce::String name;
    int numSteps = 0;
    bool isDiscrete = false;
    float initialValue = 0.0f;

    float normalise (float plainValue) const noexcept
    {
        if (numSteps == 0)
            return plainValue;
        if (numSteps < 0)
            return 0.0f;
        if (isDiscrete)
            return plainValue / ((float)numSteps + 0.000001f);
        return plainValue / (float)numSteps;
    }
};
