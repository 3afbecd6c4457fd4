#pragma once

#include "dsp/diode/Diode1TableReader.h"
#include "dsp/diode/Diode2TableReaderPCA4.h"
#include "dsp/gain/OpampLimiter.h"
#include "dsp/oversampling/OversamplingKernel.h"

// What the clipping stage does to every oversampled sub-sample: the op-amp limiter, then the
// diode reader. Always inlined, so the baseline and the AVX pipelines each get their own copy.

// A memoryless curve: both channels of a frame in the two lanes of one register.
struct CurveShape
{
    const Diode1TableReader& reader;

    [[gnu::always_inline]] oversampling::kernel::Stereo
    operator() (oversampling::kernel::Stereo v) const noexcept
    {
        return {reader.lookupPair (OpampLimiter::limitPair (v.v))};
    }

    [[gnu::always_inline]] oversampling::kernel::Mono operator() (oversampling::kernel::Mono v) const noexcept
    {
        double sample = OpampLimiter::limit (v.v);
        reader.lookup (sample);
        return {sample};
    }
};

// A network with memory: each channel reads against its previous output, which the shape keeps
// in a register for the block (left in lane 0, right in lane 1) and hands back to the reader
// afterwards. Mono uses the left one.
struct NetworkShape
{
    Diode2TableReaderPCA4& reader;
    Diode2TableReaderPCA4::Weights weights = reader.currentWeights();
    __m128d previous = _mm_set_pd (reader.getPreviousRight(), reader.getPreviousLeft());

    NetworkShape (const NetworkShape&) = delete;
    NetworkShape& operator= (const NetworkShape&) = delete;
    ~NetworkShape()
    {
        reader.setPrevious (_mm_cvtsd_f64 (previous), _mm_cvtsd_f64 (_mm_unpackhi_pd (previous, previous)));
    }

    [[gnu::always_inline]] oversampling::kernel::Stereo operator() (oversampling::kernel::Stereo v) noexcept
    {
        previous = reader.readPair (OpampLimiter::limitPair (v.v), previous, weights);
        return {previous};
    }

    [[gnu::always_inline]] oversampling::kernel::Mono operator() (oversampling::kernel::Mono v) noexcept
    {
        const double out = reader.read (OpampLimiter::limit (v.v), _mm_cvtsd_f64 (previous), weights);
        previous = _mm_move_sd (previous, _mm_set_sd (out));
        return {out};
    }
};
