#include "dsp/oversampling/OversamplingAlignment.h"

#include "dsp/oversampling/OversamplingBaseline.h"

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
#if TARQUEL_REFERENCE_PATH
    if (const auto* hooks = referenceHooks.load (std::memory_order_relaxed))
        return hooks->alignmentStereo (*this, left, right, numSamples);
#endif

    if (activeIndex_ < 1 || activeIndex_ > oversampling::maxFactorIndex)
        return;

    oversampling::baseline::alignStereo (filters_, 1 << activeIndex_, left, right, numSamples);
}

void OversamplingAlignment::processMono (float* samples, int numSamples)
{
#if TARQUEL_REFERENCE_PATH
    if (const auto* hooks = referenceHooks.load (std::memory_order_relaxed))
        return hooks->alignmentMono (*this, samples, numSamples);
#endif

    if (activeIndex_ < 1 || activeIndex_ > oversampling::maxFactorIndex)
        return;

    oversampling::baseline::alignMono (filters_, 1 << activeIndex_, samples, numSamples);
}
