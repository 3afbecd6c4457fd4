/*
 * Runs the oversampled alignment and diode blocks one input sample at a time, as a bit-exact
 * reference for their block kernels. Each input sample is zero-stuffed into n sub-samples, each
 * stage passes over all n before the next starts, and sub-sample 0 becomes the output. Filter and
 * stage state is kept in the block or stage passed in, so a run advances that object exactly as
 * its own kernel would. The hooks table hands these functions out by pointer.
 */
#include "ReferencePath.h"

namespace
{
// Sub-sample 0 the input times n, the rest zeros.
void stuff (double* sub, float sample, int n)
{
    // Scaling by n makes up for the gain lost to the n-1 inserted zeros; for example n = 4 and 0.5
    // gives {2.0, 0, 0, 0}.
    sub[0] = (double)sample * (double)n;
    for (int j = 1; j < n; ++j)
        sub[j] = 0.0;
}
} // namespace

void ReferencePath::alignmentStereo (OversamplingAlignment& block, float* left, float* right, int numSamples)
{
    // Index 0 needs no oversampling, so the buffers are left untouched; a higher index gives n =
    // 2^index, so index 3 gives 8 sub-samples.
    if (block.getActiveIndex() < 1 || block.getActiveIndex() > oversampling::maxFactorIndex)
        return;

    auto& f = block.filterBank();
    const int n = 1 << block.getActiveIndex();
    double subLeft[oversampling::maxSubSamples];
    double subRight[oversampling::maxSubSamples];

    for (int i = 0; i < numSamples; ++i)
    {
        stuff (subLeft, left[i], n);
        stuff (subRight, right[i], n);

        for (int j = 0; j < n; ++j)
        {
            // Each channel has its own interpolation and decimation state, and both share the
            // coefficients b and a, so the two channels never affect each other.
            oversampling::filterStep (subLeft[j], f.b, f.a, f.interpolationLeft);
            oversampling::filterStep (subRight[j], f.b, f.a, f.interpolationRight);
        }

        for (int j = 0; j < n; ++j)
        {
            // The decimation filter still steps through all n sub-samples, keeping its state the
            // same as at full rate, even though only one result is kept.
            oversampling::filterStep (subLeft[j], f.b, f.a, f.decimationLeft);
            oversampling::filterStep (subRight[j], f.b, f.a, f.decimationRight);
        }

        // Keeping sub-sample 0 of every n is the decimation itself.
        left[i] = (float)subLeft[0];
        right[i] = (float)subRight[0];
    }
}

void ReferencePath::alignmentMono (OversamplingAlignment& block, float* samples, int numSamples)
{
    if (block.getActiveIndex() < 1 || block.getActiveIndex() > oversampling::maxFactorIndex)
        return;

    auto& f = block.filterBank();
    const int n = 1 << block.getActiveIndex();
    double sub[oversampling::maxSubSamples];

    for (int i = 0; i < numSamples; ++i)
    {
        stuff (sub, samples[i], n);

        for (int j = 0; j < n; ++j)
            oversampling::filterStep (sub[j], f.b, f.a, f.interpolationLeft);

        for (int j = 0; j < n; ++j)
            oversampling::filterStep (sub[j], f.b, f.a, f.decimationLeft);

        samples[i] = (float)sub[0];
    }
}

template <class Reader>
void ReferencePath::diodeStereo (DiodeStageOS<Reader>& stage, float* left, float* right, int numSamples)
{
    const int n = oversampling::numSubSamples (stage.getActiveIndex());
    const bool enabled = stage.isEnabled();
    double subLeft[oversampling::maxSubSamples];
    double subRight[oversampling::maxSubSamples];

    for (int i = 0; i < numSamples; ++i)
    {
        stuff (subLeft, left[i], n);
        stuff (subRight, right[i], n);

        // When the stage is disabled, the zero-stuffed sub-samples reach the limiter and reader
        // unfiltered.
        if (enabled)
            for (int j = 0; j < n; ++j)
                stage.interpolateStereo (subLeft[j], subRight[j]);

        for (int j = 0; j < n; ++j)
            stage.limiter_.processSampleStereo (subLeft[j], subRight[j]);

        for (int j = 0; j < n; ++j)
            stage.reader_.processSampleStereo (subLeft[j], subRight[j]);

        if (enabled)
            for (int j = 0; j < n; ++j)
                stage.decimateStereo (subLeft[j], subRight[j]);

        left[i] = (float)subLeft[0];
        right[i] = (float)subRight[0];
    }
}

template <class Reader>
void ReferencePath::diodeMono (DiodeStageOS<Reader>& stage, float* samples, int numSamples)
{
    const int n = oversampling::numSubSamples (stage.getActiveIndex());
    double sub[oversampling::maxSubSamples];

    for (int i = 0; i < numSamples; ++i)
    {
        stuff (sub, samples[i], n);

        for (int j = 0; j < n; ++j)
            stage.interpolateMono (sub[j]);
        for (int j = 0; j < n; ++j)
            stage.limiter_.processSampleMono (sub[j]);
        for (int j = 0; j < n; ++j)
            stage.reader_.processSampleMono (sub[j]);
        for (int j = 0; j < n; ++j)
            stage.decimateMono (sub[j]);

        samples[i] = (float)sub[0];
    }
}

// The table is filled by position, so this order has to match the order of the ReferenceHooks
// fields.
const ReferenceHooks ReferencePath::hooks{
    &ReferencePath::alignmentStereo,
    &ReferencePath::alignmentMono,
    &ReferencePath::diodeStereo<Diode1TableReader>,
    &ReferencePath::diodeMono<Diode1TableReader>,
    &ReferencePath::diodeStereo<Diode2TableReaderPCA4>,
    &ReferencePath::diodeMono<Diode2TableReaderPCA4>,
};
