#pragma once

#include "dsp/ModuleModel.h"

// What every pedal model shares: its seven normalised parameters and their defaults.
// The models derive from it and add their stage chain.
class ModelFrame : public ModuleModel
{
public:
    explicit ModelFrame (const char* modelName);

    void setParameter (int index, float value) override;
    void updateParameter (int index) override;
    float getDefaultValue (int index) const override { return ModelParameter::getDefault (index); }
    juce::String getParameterName (int index) const override { return ModelParameter::getName (index); }
    void setBlockSize (int numSamples, bool reallocate) override;
    void allocateBuffers (int numSamples, bool reallocate) override;
    void applyAllParameters() override {}
};
