#pragma once

#include "dsp/oversampling/OversamplingFilter.h"

struct CurveShape;
struct NetworkShape;

namespace oversampling::kernel
{
struct DryBuffers;
}

// The baseline (SSE2) pipelines: the clipping stage's, one translation unit per shape, and the
// dry path's. They are the engine's heaviest code to compile, so they build side by side, once
// per build, and the plug-in's engine and its reference build link the same objects (nothing
// here depends on the reference path).
namespace oversampling::baseline
{
void processStereo (FilterBank& bank, int n, float* left, float* right, int numSamples, CurveShape& shape,
                    const kernel::DryBuffers& dry) noexcept;
void processStereo (FilterBank& bank, int n, float* left, float* right, int numSamples, NetworkShape& shape,
                    const kernel::DryBuffers& dry) noexcept;
void processMono (FilterBank& bank, int n, float* samples, int numSamples, CurveShape& shape,
                  const kernel::DryBuffers& dry) noexcept;
void processMono (FilterBank& bank, int n, float* samples, int numSamples, NetworkShape& shape,
                  const kernel::DryBuffers& dry) noexcept;

// The dry path: the same filters with nothing in between.
void alignStereo (FilterBank& bank, int n, float* left, float* right, int numSamples) noexcept;
void alignMono (FilterBank& bank, int n, float* samples, int numSamples) noexcept;
} // namespace oversampling::baseline
