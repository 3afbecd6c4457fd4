#include "dsp/OversamplingAlignment.h"

#include <algorithm>

void OversamplingAlignment::clearState()
{
    filters_.clearHistories();
}

void OversamplingAlignment::initialise()
{
    std::fill (std::begin (filters_.b), std::end (filters_.b), 0.0);
    std::fill (std::begin (filters_.a), std::end (filters_.a), 0.0);
}

void OversamplingAlignment::update()
{
    activeIndex_ =
        oversampling::capFactorIndex (requestedIndex_.load (std::memory_order_relaxed), sampleRate_);
    oversampling::loadCoefficients (activeIndex_, filters_.b, filters_.a);
}

// Zero-stuff each sample to N sub-samples with gain N (making up for the N - 1 zeros), filter
// them up and down again and keep sub-sample 0; the rest only advance the filter state.
// Indices without an oversampling frame pass the block unchanged, like 1x.
void OversamplingAlignment::processStereo (float* left, float* right, int numSamples)
{
    if (activeIndex_ < 1 || activeIndex_ > oversampling::maxFactorIndex)
        return;

    const int n = 1 << activeIndex_;
    const double gain = (double)n;
    double subLeft[oversampling::maxSubSamples];
    double subRight[oversampling::maxSubSamples];

    for (int i = 0; i < numSamples; ++i)
    {
        subLeft[0] = (double)left[i] * gain;
        subRight[0] = (double)right[i] * gain;
        for (int j = 1; j < n; ++j)
        {
            subLeft[j] = 0.0;
            subRight[j] = 0.0;
        }

        for (int j = 0; j < n; ++j)
        {
            oversampling::filterStep (subLeft[j], filters_.b, filters_.a, filters_.interpolationLeft);
            oversampling::filterStep (subRight[j], filters_.b, filters_.a, filters_.interpolationRight);
        }

        for (int j = 0; j < n; ++j)
        {
            oversampling::filterStep (subLeft[j], filters_.b, filters_.a, filters_.decimationLeft);
            oversampling::filterStep (subRight[j], filters_.b, filters_.a, filters_.decimationRight);
        }

        left[i] = (float)subLeft[0];
        right[i] = (float)subRight[0];
    }
}

void OversamplingAlignment::processMono (float* samples, int numSamples)
{
    if (activeIndex_ < 1 || activeIndex_ > oversampling::maxFactorIndex)
        return;

    const int n = 1 << activeIndex_;
    const double gain = (double)n;
    double sub[oversampling::maxSubSamples];

    for (int i = 0; i < numSamples; ++i)
    {
        sub[0] = (double)samples[i] * gain;
        for (int j = 1; j < n; ++j)
            sub[j] = 0.0;

        for (int j = 0; j < n; ++j)
            oversampling::filterStep (sub[j], filters_.b, filters_.a, filters_.interpolationLeft);

        for (int j = 0; j < n; ++j)
            oversampling::filterStep (sub[j], filters_.b, filters_.a, filters_.decimationLeft);

        samples[i] = (float)sub[0];
    }
}
