#pragma once

#include "dsp/framework/DspBase.h"

#include <emmintrin.h>
#ifdef __AVX__
#include <immintrin.h>
#endif

// Memoryless soft limiter: unity up to 4.153867856, a one-decibel quadratic knee above it,
// and a hard ceiling of 4.4 from 4.660716391 on. The result is rounded to float.
class OpampLimiter : public ModuleBase
{
public:
    void processSampleStereo (double& left, double& right) override;
    void processSampleMono (double& sample) override;

    static double limit (double sample) noexcept;

    // limit on the two lanes of one SSE2 register. Below the threshold the gain is 1 and at or
    // above the top of the knee it is the ceiling over the magnitude, in both lanes at once and
    // with limit's operations; a lane inside the knee sends both through limit itself.
    [[gnu::always_inline]] static __m128d limitPair (__m128d x) noexcept
    {
        const __m128d magnitude = _mm_andnot_pd (_mm_set1_pd (-0.0), x);
        const __m128d above = _mm_cmpgt_pd (magnitude, _mm_set1_pd (threshold));
        const __m128d top = _mm_cmpge_pd (magnitude, _mm_set1_pd (kneeTop));
        if (_mm_movemask_pd (_mm_andnot_pd (top, above)) != 0)
        {
            alignas (16) double lanes[2];
            _mm_store_pd (lanes, x);
            return _mm_set_pd (limit (lanes[1]), limit (lanes[0]));
        }
        const __m128d ceilingGain = _mm_div_pd (_mm_set1_pd (ceiling), magnitude);
        const __m128d gain =
            _mm_or_pd (_mm_and_pd (top, ceilingGain), _mm_andnot_pd (top, _mm_set1_pd (1.0)));
        return _mm_cvtps_pd (_mm_cvtpd_ps (_mm_mul_pd (x, gain)));
    }

#ifdef __AVX__
    // limitPair on the four lanes of one AVX register (for the unit built for AVX).
    [[gnu::always_inline]] static __m256d limitQuad (__m256d x) noexcept
    {
        const __m256d magnitude = _mm256_andnot_pd (_mm256_set1_pd (-0.0), x);
        const __m256d above = _mm256_cmp_pd (magnitude, _mm256_set1_pd (threshold), _CMP_GT_OQ);
        const __m256d top = _mm256_cmp_pd (magnitude, _mm256_set1_pd (kneeTop), _CMP_GE_OQ);
        if (_mm256_movemask_pd (_mm256_andnot_pd (top, above)) != 0)
            return _mm256_set_m128d (limitPair (_mm256_extractf128_pd (x, 1)),
                                     limitPair (_mm256_castpd256_pd128 (x)));
        const __m256d ceilingGain = _mm256_div_pd (_mm256_set1_pd (ceiling), magnitude);
        const __m256d gain = _mm256_blendv_pd (_mm256_set1_pd (1.0), ceilingGain, top);
        return _mm256_cvtps_pd (_mm256_cvtpd_ps (_mm256_mul_pd (x, gain)));
    }
#endif

    static constexpr double threshold = 4.153867856;
    static constexpr double kneeTop = 4.660716391;
    static constexpr double ceiling = 4.4;
};
