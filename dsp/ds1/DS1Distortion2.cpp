#include "dsp/ds1/DS1Distortion2.h"

DS1Distortion2::DS1Distortion2()
    : ModelFrame ("DS1Distortion2")
{
    initialiseModel();
}

void DS1Distortion2::setStageSampleRates (float sampleRate)
{
    inputStage_.setSampleRate (sampleRate);
    opampLimiter_.setSampleRate (sampleRate);
    gainStage_.setSampleRate (sampleRate);
    toneStage_.setSampleRate (sampleRate);
    diodeStage_.setSampleRate (sampleRate);
    volumeStage_.setSampleRate (sampleRate);
}

void DS1Distortion2::clearStages()
{
    inputStage_.clearState();
    opampLimiter_.clearState();
    gainStage_.clearState();
    toneStage_.clearState();
    diodeStage_.clearState();
    volumeStage_.clearState();
}

void DS1Distortion2::initialiseStages()
{
    inputStage_.initialise();
    opampLimiter_.initialise();
    gainStage_.initialise();
    toneStage_.initialise();
    diodeStage_.initialise();
    volumeStage_.initialise();
}

void DS1Distortion2::updateStages()
{
    inputStage_.update();
    opampLimiter_.update();
    gainStage_.update();
    diodeStage_.update();
    toneStage_.update();
    volumeStage_.update();
}

// The input stage's fixed prototype is loaded here after every reset.
void DS1Distortion2::updateParameterStages()
{
    inputStage_.update();
    opampLimiter_.update();
    gainStage_.update();
    toneStage_.update();
    volumeStage_.update();
}

void DS1Distortion2::processStagesStereo (float* left, float* right, int numSamples)
{
    inputStage_.processStereo (left, right, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        double l = left[i];
        double r = right[i];
        opampLimiter_.processSampleStereo (l, r);
        left[i] = (float)l;
        right[i] = (float)r;
    }

    gainStage_.processStereo (left, right, numSamples);
    diodeStage_.processStereo (left, right, numSamples);
    toneStage_.processStereo (left, right, numSamples);
    volumeStage_.processStereo (left, right, numSamples);
}

void DS1Distortion2::processStagesMono (float* samples, int numSamples)
{
    inputStage_.processMono (samples, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        double s = samples[i];
        opampLimiter_.processSampleMono (s);
        samples[i] = (float)s;
    }

    gainStage_.processMono (samples, numSamples);
    diodeStage_.processMono (samples, numSamples);
    toneStage_.processMono (samples, numSamples);
    volumeStage_.processMono (samples, numSamples);
}
