/*
 * Holds a model's parameters as an array of relaxed atomic floats, one per ModelParameter, filled
 * with defaults at construction. Per-parameter updates and buffer allocation do nothing here.
 */
#include "dsp/ModelFrame.h"

ModelFrame::ModelFrame (const char* modelName)
{
    parameters_ = std::make_unique<std::atomic<float>[]> ((size_t) ModelParameter::count);
    numParameters_ = ModelParameter::count;
    blockName_ = modelName;

    // Qualified, so the frame's own setter runs while derived models are still unconstructed.
    for (int i = 0; i < numParameters_; ++i)
        ModelFrame::setParameter (i, ModelParameter::getDefault (i));

    ModelFrame::clearState();
    ModelFrame::initialise();
}

void ModelFrame::setParameter (int index, float value)
{
    // Negative or too-large indices are ignored.
    if (juce::isPositiveAndBelow (index, numParameters_))
        parameters_[(size_t) index].store (value, std::memory_order_relaxed);
}

void ModelFrame::updateParameter (int) {}

void ModelFrame::setBlockSize (int numSamples, bool reallocate)
{
    blockSize_ = numSamples;
    allocateBuffers (numSamples, reallocate);
}

void ModelFrame::allocateBuffers (int, bool) {}
