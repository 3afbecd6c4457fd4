/*
 * Passes each block through the same interpolation and decimation filters an oversampled stage
 * uses, with nothing done to the sub-samples in between, so the output carries only the filters'
 * effect. update picks the active factor index and loads its coefficients into the filter bank.
 * clearState empties the filter histories, and initialise zeroes the coefficients. The process
 * methods then read that bank and keep the histories across blocks.
 */
#include "dsp/OversamplingAlignment.h"

#include "dsp/OversamplingKernel.h"

#include <algorithm>

void OversamplingAlignment::clearState()
{
    // Only the histories are cleared; the coefficients and the active index stay as they are.
    filters_.clearHistories();
}

void OversamplingAlignment::initialise()
{
    std::fill (std::begin (filters_.b), std::end (filters_.b), 0.0);
    std::fill (std::begin (filters_.a), std::end (filters_.a), 0.0);
}

void OversamplingAlignment::update()
{
    // The same capped index picks both the sub-sample count used in processing and the
    // coefficients loaded next, so the two always match.
    activeIndex_ =
        oversampling::capFactorIndex (requestedIndex_.load (std::memory_order_relaxed), sampleRate_);
    oversampling::loadCoefficients (activeIndex_, filters_.b, filters_.a);
}

// Zero-stuff each sample to N sub-samples with gain N (making up for the N - 1 zeros), filter
// them up and down again and keep sub-sample 0; the rest only advance the filter state.
// Indices without an oversampling frame pass the block unchanged, like 1x.
void OversamplingAlignment::processStereo (float* left, float* right, int numSamples)
{
    // When reference hooks are set, they handle the whole block in place of the kernel.
    if (const auto* hooks = referenceHooks.load (std::memory_order_relaxed))
        return hooks->alignmentStereo (*this, left, right, numSamples);

    // Index 0, and any index above the maximum, leave the samples untouched.
    if (activeIndex_ < 1 || activeIndex_ > oversampling::maxFactorIndex)
        return;

    using namespace oversampling::kernel;
    // For example, index 3 gives 8 sub-samples and a stuffing gain of 8.
    const int n = 1 << activeIndex_;
    const double gain = (double) n;
    oversampling::History* up[] = { &filters_.interpolationLeft, &filters_.interpolationRight };
    oversampling::History* down[] = { &filters_.decimationLeft, &filters_.decimationRight };

    oversampleBlock<Stereo> (
        filters_, up, down, n, numSamples,
        [&] (int i) { return frame ((double) left[i] * gain, (double) right[i] * gain); },
        [&] (int i, Stereo v)
        {
            left[i] = (float) oversampling::kernel::left (v);
            right[i] = (float) oversampling::kernel::right (v);
        },
        [] (Stereo v) { return v; });
}

void OversamplingAlignment::processMono (float* samples, int numSamples)
{
    if (const auto* hooks = referenceHooks.load (std::memory_order_relaxed))
        return hooks->alignmentMono (*this, samples, numSamples);

    if (activeIndex_ < 1 || activeIndex_ > oversampling::maxFactorIndex)
        return;

    using namespace oversampling::kernel;
    const int n = 1 << activeIndex_;
    const double gain = (double) n;
    // Mono runs only on the left histories; the right ones are neither read nor written.
    oversampling::History* up[] = { &filters_.interpolationLeft };
    oversampling::History* down[] = { &filters_.decimationLeft };

    oversampleBlock<Mono> (
        filters_, up, down, n, numSamples, [&] (int i) { return Mono { (double) samples[i] * gain }; },
        [&] (int i, Mono v) { samples[i] = (float) v.v; }, [] (Mono v) { return v; });
}
