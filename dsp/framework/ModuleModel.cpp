/*
 * Name and default tables for the model parameters, looked up by index.
 */
#include "dsp/framework/ModuleModel.h"

namespace ModelParameter
{
juce::String getName (int index)
{
    // The index selects the entry directly, so this order must match the Index enum.
    static const char* const names[] = {"OnBypass", "InputVolume", "Distortion",  "Tone",
                                        "Level",    "DryWet",      "Oversampling"};
    return juce::isPositiveAndBelow (index, (int)count) ? juce::String (names[index]) : juce::String();
}

float getDefault (int index)
{
    // Same order as the names: OnBypass and DryWet default to full, Oversampling to 0.
    static constexpr float defaults[] = {1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 1.0f, 0.0f};
    return juce::isPositiveAndBelow (index, (int)count) ? defaults[index] : 0.0f;
}
} // namespace ModelParameter
