#include "dsp/rat/RatDistortion2.h"

RatDistortion2::RatDistortion2() : ModelFrame ("RatDistortion2")
{
    initialiseModel();
}

void RatDistortion2::setStageSampleRates (float sampleRate)
{
    gainStage_.setSampleRate (sampleRate);
    diodeStage_.setSampleRate (sampleRate);
    filterStage_.setSampleRate (sampleRate);
    volumeStage_.setSampleRate (sampleRate);
}

void RatDistortion2::clearStages()
{
    gainStage_.clearState();
    diodeStage_.clearState();
    filterStage_.clearState();
    volumeStage_.clearState();
}

void RatDistortion2::initialiseStages()
{
    gainStage_.initialise();
    diodeStage_.initialise();
    filterStage_.initialise();
    volumeStage_.initialise();
}

void RatDistortion2::updateStages()
{
    gainStage_.update();
    filterStage_.update();
    diodeStage_.update();
    volumeStage_.update();
}

void RatDistortion2::updateParameterStages()
{
    gainStage_.update();
    filterStage_.update();
    volumeStage_.update();
}

void RatDistortion2::processStagesStereo (float* left, float* right, int numSamples)
{
    gainStage_.processStereo (left, right, numSamples);
    diodeStage_.processStereo (left, right, numSamples);
    filterStage_.processStereo (left, right, numSamples);
    volumeStage_.processStereo (left, right, numSamples);
}

void RatDistortion2::processStagesMono (float* samples, int numSamples)
{
    gainStage_.processMono (samples, numSamples);
    diodeStage_.processMono (samples, numSamples);
    filterStage_.processMono (samples, numSamples);
    volumeStage_.processMono (samples, numSamples);
}
