#pragma once

#include "dsp/framework/DspBase.h"

#include <juce_events/juce_events.h>

// Model parameter indices, shared by the processor and every pedal model.
namespace ModelParameter
{
enum Index
{
    OnBypass = 0,
    InputVolume,
    Distortion,
    Tone,
    Level,
    DryWet,
    Oversampling,
    count
};

// Name of a model parameter, or an empty text for an index outside 0 to 6.
juce::String getName (int index);
// Default of a model parameter, or 0 for an index outside 0 to 6.
float getDefault (int index);
} // namespace ModelParameter

// The one interface through which the processor drives a pedal model. A model that
// overrides no processing operation leaves the audio unchanged.
class ModuleModel : public FxBase, public juce::ActionBroadcaster
{
public:
    ModuleModel() { blockName_ = "ModuleModel"; }

    void processStereo (float*, float*, int) override {}
    void processMono (float*, int) override {}
};
