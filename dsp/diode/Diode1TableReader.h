#pragma once

#include "dsp/framework/DspBase.h"
#include "dsp/oversampling/OversamplingKernel.h"

#include <atomic>
#include <emmintrin.h>
#ifdef __AVX__
#include <immintrin.h>
#endif

// Reads a memoryless diode transfer curve y = f(x) with four-point Lagrange interpolation.
// The curve belongs to the clipping stage; the reader only points at it.
class Diode1TableReader : public ModuleBase
{
public:
    Diode1TableReader();
    ~Diode1TableReader() override { table_ = nullptr; }

    void clearState() override {}
    void initialise() override {}
    void update() override;
    void processSampleStereo (double& left, double& right) override
    {
        lookup (left);
        lookup (right);
    }
    void processSampleMono (double& sample) override { lookup (sample); }

    // Geometry of the table: entries evenly spaced from minimum to maximum (at least 2 entries).
    void setRange (float minimum, float maximum, int entries);
    void setTable (const float* table) { table_ = table; }
    void setFactorIndex (int index) { factorIndex_.store (index, std::memory_order_relaxed); }

    // Replaces the sample by the curve's value at that input. Inputs outside the table, however
    // far, and inputs that are not numbers read the end entries.
    void lookup (double& sample) const noexcept;

    // lookup on the two lanes of one SSE2 register at once: both lanes run lookup's operations
    // while both read the interior of the table; otherwise each takes lookup itself.
    [[gnu::always_inline]] inline __m128d lookupPair (__m128d samples) const noexcept;

#ifdef __AVX__
    // The same on the four lanes of one AVX register (for the unit built for AVX).
    [[gnu::always_inline]] inline __m256d lookupQuad (__m256d samples) const noexcept;
#endif

    int getFactorIndex() const
    {
        return factorIndex_.load (std::memory_order_relaxed);
    }
    float getRate() const
    {
        return rate_;
    }

private:
    int numEntries_ = 0;
    int lastIndex_ = -1;
    float inputMinimum_ = 0.0f;
    float inputMaximum_ = 0.0f;
    float inputRange_ = 0.0f;
    float offset_ = 0.0f;
    float scale_ = 0.0f;
    std::atomic<int> factorIndex_{0};
    float rate_ = -1.0f;
    const float* table_ = nullptr;
};

// The Lagrange polynomial through four entries at t = 0..3, evaluated between p1 and p2, in
// lookup's order on every lane of V (a lane type of the oversampling kernels). The 1/6 constant
// is lookup's literal, not 1.0 / 6.0.
namespace diodeCurve
{
template <class V>
[[gnu::always_inline]] inline V lagrange (V t, V p0, V p1, V p2, V p3) noexcept
{
    const V tm1 = t - V::splat (1.0);
    const V tm2 = t - V::splat (2.0);
    const V tm3 = t - V::splat (3.0);
    const V half = V::splat (0.5);
    const V sixth = V::splat (0.1666666666666667);
    const V q1 = (p1 * ((tm2 * t) * tm3)) * half;
    const V q0 = (p0 * ((tm1 * tm2) * tm3)) * sixth;
    const V q2 = (p2 * ((tm1 * t) * tm3)) * half;
    const V q3 = (p3 * ((tm1 * t) * tm2)) * sixth;
    return ((q1 - q0) - q2) + q3;
}
} // namespace diodeCurve

inline __m128d Diode1TableReader::lookupPair (__m128d samples) const noexcept
{
    const __m128d pos =
        _mm_mul_pd (_mm_add_pd (_mm_set1_pd ((double)offset_), samples), _mm_set1_pd ((double)scale_));

    // floor(pos) in 1 .. n - 3 exactly when 1 <= pos < n - 2; NaN fails both.
    const __m128d interior = _mm_and_pd (_mm_cmpge_pd (pos, _mm_set1_pd (1.0)),
                                         _mm_cmplt_pd (pos, _mm_set1_pd ((double)(numEntries_ - 2))));
    if (_mm_movemask_pd (interior) != 3)
    {
        alignas (16) double lanes[2];
        _mm_store_pd (lanes, samples);
        lookup (lanes[0]);
        lookup (lanes[1]);
        return _mm_load_pd (lanes);
    }

    // Positive and far inside the int range: truncation is the floor.
    const __m128i whole = _mm_cvttpd_epi32 (pos);
    const int i0 = _mm_cvtsi128_si32 (whole);
    const int i1 = _mm_cvtsi128_si32 (_mm_shuffle_epi32 (whole, 1));
    const __m128d t = _mm_add_pd (_mm_sub_pd (pos, _mm_cvtepi32_pd (whole)), _mm_set1_pd (1.0));
    // Each lane's four neighbouring entries in one load, then regrouped entry by entry.
    const __m128 left4 = _mm_loadu_ps (table_ + i0 - 1);
    const __m128 right4 = _mm_loadu_ps (table_ + i1 - 1);
    const __m128 low = _mm_unpacklo_ps (left4, right4);  // p0 left, p0 right, p1 left, p1 right
    const __m128 high = _mm_unpackhi_ps (left4, right4); // p2 left, p2 right, p3 left, p3 right
    const __m128d p0 = _mm_cvtps_pd (low);
    const __m128d p1 = _mm_cvtps_pd (_mm_movehl_ps (low, low));
    const __m128d p2 = _mm_cvtps_pd (high);
    const __m128d p3 = _mm_cvtps_pd (_mm_movehl_ps (high, high));

    using oversampling::kernel::Stereo;
    const __m128d result = diodeCurve::lagrange (Stereo{t}, Stereo{p0}, Stereo{p1}, Stereo{p2}, Stereo{p3}).v;

    return _mm_cvtps_pd (_mm_cvtpd_ps (result));
}

#ifdef __AVX__
inline __m256d Diode1TableReader::lookupQuad (__m256d samples) const noexcept
{
    const __m256d pos = _mm256_mul_pd (_mm256_add_pd (_mm256_set1_pd ((double)offset_), samples),
                                       _mm256_set1_pd ((double)scale_));
    const __m256d interior =
        _mm256_and_pd (_mm256_cmp_pd (pos, _mm256_set1_pd (1.0), _CMP_GE_OQ),
                       _mm256_cmp_pd (pos, _mm256_set1_pd ((double)(numEntries_ - 2)), _CMP_LT_OQ));
    if (_mm256_movemask_pd (interior) != 15)
        return _mm256_set_m128d (lookupPair (_mm256_extractf128_pd (samples, 1)),
                                 lookupPair (_mm256_castpd256_pd128 (samples)));

    const __m128i whole = _mm256_cvttpd_epi32 (pos);
    const __m256d t = _mm256_add_pd (_mm256_sub_pd (pos, _mm256_cvtepi32_pd (whole)), _mm256_set1_pd (1.0));
    __m128 r0 = _mm_loadu_ps (table_ + _mm_cvtsi128_si32 (whole) - 1);
    __m128 r1 = _mm_loadu_ps (table_ + _mm_extract_epi32 (whole, 1) - 1);
    __m128 r2 = _mm_loadu_ps (table_ + _mm_extract_epi32 (whole, 2) - 1);
    __m128 r3 = _mm_loadu_ps (table_ + _mm_extract_epi32 (whole, 3) - 1);
    _MM_TRANSPOSE4_PS (r0, r1, r2, r3); // r0 = entry i - 1 of every lane, ... r3 = entry i + 2
    const __m256d p0 = _mm256_cvtps_pd (r0);
    const __m256d p1 = _mm256_cvtps_pd (r1);
    const __m256d p2 = _mm256_cvtps_pd (r2);
    const __m256d p3 = _mm256_cvtps_pd (r3);

    using oversampling::kernel::Quad;
    const __m256d result = diodeCurve::lagrange (Quad{t}, Quad{p0}, Quad{p1}, Quad{p2}, Quad{p3}).v;

    return _mm256_cvtps_pd (_mm256_cvtpd_ps (result));
}
#endif
