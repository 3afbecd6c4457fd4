/*
 * Runs the dry path's blocks through the shared kernel with a pass-through shape, so only the
 * interpolation and decimation filters act.
 */
#include "dsp/oversampling/OversamplingBaseline.h"

#include "dsp/oversampling/OversamplingKernel.h"

namespace oversampling::baseline
{
void alignStereo (FilterBank& bank, int n, float* left, float* right, int numSamples) noexcept
{
    // With no DryBuffers given, the kernel runs without a riding dry path.
    kernel::oversampleStereo (bank, n, left, right, numSamples, [] (kernel::Stereo v) { return v; });
}

void alignMono (FilterBank& bank, int n, float* samples, int numSamples) noexcept
{
    kernel::oversampleMono (bank, n, samples, numSamples, [] (kernel::Mono v) { return v; });
}
} // namespace oversampling::baseline
