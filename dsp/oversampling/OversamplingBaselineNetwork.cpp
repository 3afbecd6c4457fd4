/*
 * Builds the baseline clipping pipelines for NetworkShape in their own translation unit, passing
 * the shape and any riding dry buffers straight to the kernel.
 */
#include "dsp/oversampling/OversamplingBaseline.h"

#include "dsp/diode/DiodeShapes.h"

namespace oversampling::baseline
{
void processStereo (FilterBank& bank, int n, float* left, float* right, int numSamples, NetworkShape& shape,
                    const kernel::DryBuffers& dry) noexcept
{
    // A null dry.bank leaves out the riding path; otherwise dry's buffers go through the same
    // frames unshaped.
    kernel::oversampleStereo (bank, n, left, right, numSamples, shape, dry);
}

void processMono (FilterBank& bank, int n, float* samples, int numSamples, NetworkShape& shape,
                  const kernel::DryBuffers& dry) noexcept
{
    kernel::oversampleMono (bank, n, samples, numSamples, shape, dry);
}
} // namespace oversampling::baseline
