#pragma once

#include "dsp/oversampling/OversamplingFilter.h"

struct CurveShape;
struct NetworkShape;

// The clipping stage's pipeline with the dry path in the upper lanes of AVX registers: the wet
// and the dry stereo filters advance in one instruction each, lane by lane with the same
// operations as the baseline code, so the outputs are the same to the bit. Built for AVX in a
// translation unit of its own and entered only when isAvailable() says so; every 64-bit
// processor runs the baseline SSE2 pipeline otherwise.
namespace oversampling::avx
{
// The processor and the operating system support AVX, and it has not been switched off.
bool isAvailable() noexcept;

// Lets tests pin the baseline pipeline (false) or return to the choice above (true).
void setAllowed (bool allowed) noexcept;

// N-times (n = 2, 4, 8) clipping of left/right through wet's filters, shaped on every
// sub-sample, with dryLeft/dryRight through dry's filters unshaped, in place. The two banks
// hold the same coefficients.
void processStereo (FilterBank& wet, FilterBank& dry, int n, float* left, float* right, float* dryLeft,
                    float* dryRight, int numSamples, CurveShape& shape) noexcept;
void processStereo (FilterBank& wet, FilterBank& dry, int n, float* left, float* right, float* dryLeft,
                    float* dryRight, int numSamples, NetworkShape& shape) noexcept;
} // namespace oversampling::avx
