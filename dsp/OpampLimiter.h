#pragma once

#include "dsp/DspBase.h"

#include <emmintrin.h>

// Memoryless soft limiter: unity up to 4.153867856, a one-decibel quadratic knee above it,
// and a hard ceiling of 4.4 from 4.660716391 on. The result is rounded to float.
class OpampLimiter : public ModuleBase
{
public:
    void processSampleStereo (double& left, double& right) override;
    void processSampleMono (double& sample) override;

    static double limit (double sample) noexcept;

    // limit on both channels; at or below the threshold (the usual case) the gain is 1 and both
    // are rounded to float together, with the same operations limit performs.
    static void limitPair (double& left, double& right) noexcept
    {
        const __m128d x = _mm_set_pd (right, left);
        const __m128d magnitude = _mm_andnot_pd (_mm_set1_pd (-0.0), x);
        if (_mm_movemask_pd (_mm_cmpgt_pd (magnitude, _mm_set1_pd (threshold))) != 0)
        {
            left = limit (left);
            right = limit (right);
            return;
        }
        const __m128d rounded = _mm_cvtps_pd (_mm_cvtpd_ps (_mm_mul_pd (x, _mm_set1_pd (1.0))));
        left = _mm_cvtsd_f64 (rounded);
        right = _mm_cvtsd_f64 (_mm_unpackhi_pd (rounded, rounded));
    }

    static constexpr double threshold = 4.153867856;
};
