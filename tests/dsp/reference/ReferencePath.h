#pragma once

#include "dsp/diode/DiodeStageOS.h"
#include "dsp/framework/ReferenceHooks.h"
#include "dsp/oversampling/OversamplingAlignment.h"

#if !TARQUEL_REFERENCE_PATH
#error "Link TarquelDspReference: the reference path exists only in that build of the engine."
#endif

// The straightforward per-sample form of the oversampled blocks: every sub-sample through
// oversampling::filterStep one channel at a time, zeros and all. The blocks' kernels must
// reproduce it to the bit.
struct ReferencePath
{
    static void alignmentStereo (OversamplingAlignment& block, float* left, float* right, int numSamples);
    static void alignmentMono (OversamplingAlignment& block, float* samples, int numSamples);

    template <class Reader>
    static void diodeStereo (DiodeStageOS<Reader>& stage, float* left, float* right, int numSamples);
    template <class Reader>
    static void diodeMono (DiodeStageOS<Reader>& stage, float* samples, int numSamples);

    static const ReferenceHooks hooks;
};

// Runs every oversampled block of the process through ReferencePath while in scope.
class ScopedReferencePath
{
public:
    ScopedReferencePath() { referenceHooks.store (&ReferencePath::hooks); }
    ~ScopedReferencePath() { referenceHooks.store (nullptr); }

    ScopedReferencePath (const ScopedReferencePath&) = delete;
    ScopedReferencePath& operator= (const ScopedReferencePath&) = delete;
};
