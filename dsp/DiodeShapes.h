#pragma once

#include "dsp/Diode1TableReader.h"
#include "dsp/Diode2TableReaderPCA4.h"
#include "dsp/OpampLimiter.h"
#include "dsp/OversamplingKernel.h"

// What the clipping stage does to every oversampled sub-sample: the op-amp limiter, then the
// diode reader. Always inlined, so the baseline and the AVX pipelines each get their own copy.

// A memoryless curve: both channels of a frame in the two lanes of one register.
struct CurveShape
{
    const Diode1TableReader& reader;

    [[gnu::always_inline]] oversampling::kernel::Stereo operator() (oversampling::kernel::Stereo v) const noexcept
    {
        return { reader.lookupPair (OpampLimiter::limitPair (v.v)) };
    }

    [[gnu::always_inline]] oversampling::kernel::Mono operator() (oversampling::kernel::Mono v) const noexcept
    {
        double sample = OpampLimiter::limit (v.v);
        reader.lookup (sample);
        return { sample };
    }
};

// A network with memory: each channel reads against its previous output, which the shape keeps
// in registers for the block and hands back to the reader afterwards. Mono uses the left one.
struct NetworkShape
{
    Diode2TableReaderPCA4& reader;
    Diode2TableReaderPCA4::Weights weights = reader.currentWeights();
    double previousLeft = reader.getPreviousLeft();
    double previousRight = reader.getPreviousRight();

    NetworkShape (const NetworkShape&) = delete;
    NetworkShape& operator= (const NetworkShape&) = delete;
    ~NetworkShape() { reader.setPrevious (previousLeft, previousRight); }

    [[gnu::always_inline]] oversampling::kernel::Stereo operator() (oversampling::kernel::Stereo v) noexcept
    {
        const oversampling::kernel::Stereo limited { OpampLimiter::limitPair (v.v) };
        previousLeft = reader.read (oversampling::kernel::left (limited), previousLeft, weights);
        previousRight = reader.read (oversampling::kernel::right (limited), previousRight, weights);
        return oversampling::kernel::frame (previousLeft, previousRight);
    }

    [[gnu::always_inline]] oversampling::kernel::Mono operator() (oversampling::kernel::Mono v) noexcept
    {
        previousLeft = reader.read (OpampLimiter::limit (v.v), previousLeft, weights);
        return { previousLeft };
    }
};
