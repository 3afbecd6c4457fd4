#pragma once

// Only the DSP tests and the model benchmark build the engine with TARQUEL_REFERENCE_PATH; the
// plug-in's engine has none of this.
#if TARQUEL_REFERENCE_PATH

#include <atomic>

class OversamplingAlignment;
class Diode1TableReader;
class Diode2TableReaderPCA4;
template <class Reader>
class DiodeStageOS;

// The test and benchmark programs check the oversampled blocks' kernels against a straight
// per-sample form of the same arithmetic, in whole models too. They install that form here
// (ReferencePath is theirs and befriended by the clipping stage), and the blocks read it once
// per process call.
struct ReferencePath;

struct ReferenceHooks
{
    void (*alignmentStereo) (OversamplingAlignment&, float*, float*, int);
    void (*alignmentMono) (OversamplingAlignment&, float*, int);
    void (*diode1Stereo) (DiodeStageOS<Diode1TableReader>&, float*, float*, int);
    void (*diode1Mono) (DiodeStageOS<Diode1TableReader>&, float*, int);
    void (*diode2Stereo) (DiodeStageOS<Diode2TableReaderPCA4>&, float*, float*, int);
    void (*diode2Mono) (DiodeStageOS<Diode2TableReaderPCA4>&, float*, int);
};

inline std::atomic<const ReferenceHooks*> referenceHooks{nullptr};

#endif
