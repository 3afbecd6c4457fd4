#include "dsp/superlead/SuperLeadDistortion2.h"

SuperLeadDistortion2::SuperLeadDistortion2()
    : ModelFrame ("SuperLeadDistortion2")
{
    initialiseModel();
}

void SuperLeadDistortion2::setStageSampleRates (float sampleRate)
{
    driveStage_.setSampleRate (sampleRate);
    diodeStage_.setSampleRate (sampleRate);
    toneStage_.setSampleRate (sampleRate);
}

void SuperLeadDistortion2::clearStages()
{
    driveStage_.clearState();
    diodeStage_.clearState();
    toneStage_.clearState();
}

void SuperLeadDistortion2::initialiseStages()
{
    driveStage_.initialise();
    diodeStage_.initialise();
    toneStage_.initialise();
}

void SuperLeadDistortion2::updateStages()
{
    driveStage_.update();
    diodeStage_.update();
    toneStage_.update();
}

void SuperLeadDistortion2::updateParameterStages()
{
    driveStage_.update();
    toneStage_.update();
}

namespace
{
void applyGain (float* samples, int numSamples, float gain) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        samples[i] *= gain;
}
} // namespace

void SuperLeadDistortion2::processStagesStereo (float* left, float* right, int numSamples)
{
    driveStage_.processStereo (left, right, numSamples);
    diodeStage_.processStereo (left, right, numSamples);
    toneStage_.processStereo (left, right, numSamples);
    applyGain (left, numSamples, outputGain);
    applyGain (right, numSamples, outputGain);
}

void SuperLeadDistortion2::processStagesMono (float* samples, int numSamples)
{
    driveStage_.processMono (samples, numSamples);
    diodeStage_.processMono (samples, numSamples);
    toneStage_.processMono (samples, numSamples);
    applyGain (samples, numSamples, outputGain);
}
