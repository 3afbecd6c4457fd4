#pragma once

#include "dsp/framework/DspBase.h"

#include <atomic>
#include <emmintrin.h>

// Reads a diode network with memory, y[n] = G(x[n], y[n-1]), by bilinear interpolation over a
// grid of input and previous output. G is stored as four principal-component planes whose
// weights depend on the oversampled rate, plus a per-rate mean. The tables belong to the
// clipping stage; the reader only points at them.
class Diode2TableReaderPCA4 : public ModuleBase
{
public:
    static constexpr int numPlanes = 4;
    static constexpr int numRateIndices = 8;

    Diode2TableReaderPCA4();
    ~Diode2TableReaderPCA4() override;

    void clearState() override;
    void initialise() override {}
    // Re-derives the rate and, when it changed, the rate index that selects the plane weights.
    void update() override;
    void processSampleStereo (double& left, double& right) override
    {
        lookup (left, previousLeft_);
        lookup (right, previousRight_);
    }
    // Mono shares the left channel's previous output.
    void processSampleMono (double& sample) override { lookup (sample, previousLeft_); }

    void setRange (float inputMinimum, float inputMaximum, int nx, float stateMinimum, float stateMaximum,
                   int ny);
    // planes: numPlanes planes of nx * ny floats, input axis major; basis: weight of plane k at
    // rate index r at [k * numRateIndices + r]; mean: one offset per rate index.
    void setTables (const float* planes, const float* basis, const float* mean);
    void setFactorIndex (int index) { factorIndex_.store (index, std::memory_order_relaxed); }

    // Reads G at (sample, previous) and writes the result to both. Beyond the grid, and for
    // inputs that are not numbers, the nearest edge point is held with no interpolation.
    void lookup (double& sample, double& previous) const noexcept;

    // The plane weights and the mean of the current rate, fetched once for a run of reads.
    struct Weights
    {
        __m128 w0, w1, w2, w3, mean;
    };
    Weights currentWeights() const noexcept;

    // lookup for a caller that keeps the previous output itself (in a register, across a block):
    // returns G(sample, previous). Inside the grid the four corners share the four lanes of one
    // SSE register, each lane doing lookup's single-precision sums in lookup's order; points off
    // the grid take lookup itself.
    [[gnu::always_inline]] inline double read (double sample, double previous,
                                               const Weights& w) const noexcept;

    // read on two channels at once, lane 0 left and lane 1 right, each against its own previous
    // output; both lanes do read's operations while both are inside the grid.
    [[gnu::always_inline]] inline __m128d readPair (__m128d samples, __m128d previous,
                                                    const Weights& w) const noexcept;

    double getPreviousLeft() const noexcept { return previousLeft_; }
    double getPreviousRight() const noexcept { return previousRight_; }
    void setPrevious (double left, double right) noexcept
    {
        previousLeft_ = left;
        previousRight_ = right;
    }

    int getFactorIndex() const { return factorIndex_.load (std::memory_order_relaxed); }
    float getRate() const { return rate_; }
    int getRateIndex() const { return rateIndex_.load (std::memory_order_relaxed); }

private:
    [[gnu::always_inline]] inline __m128 corners (int at, const Weights& w) const noexcept;

    int nx_ = 0;
    int ny_ = 0;
    int planeSize_ = 0;
    int lastX_ = 0;
    int lastY_ = 0;
    float inputMinimum_ = 0.0f;
    float inputMaximum_ = 0.0f;
    float stateMinimum_ = 0.0f;
    float stateMaximum_ = 0.0f;
    float inputRange_ = 0.0f;
    float inputOffset_ = 0.0f;
    float inputScale_ = 0.0f;
    float stateRange_ = 0.0f;
    float stateOffset_ = 0.0f;
    float stateScale_ = 0.0f;
    std::atomic<int> factorIndex_{0};
    float rate_ = -1.0f;
    // Read per lookup on the audio thread; a single index, so an update is never seen half-done.
    std::atomic<int> rateIndex_{0};
    const float* planes_ = nullptr;
    const float* basis_ = nullptr;
    const float* mean_ = nullptr;
    double previousLeft_ = 0.0;
    double previousRight_ = 0.0;
};

// The four grid values around (i, j) at grid offset at = i * ny + j, in single precision and in
// lookup's order. Lanes: (i, j), (i, j + 1), (i + 1, j), (i + 1, j + 1); two adjacent floats per load.
inline __m128 Diode2TableReaderPCA4::corners (int at, const Weights& w) const noexcept
{
    const int atNext = at + ny_;
    const auto plane = [this, at, atNext] (int k)
    {
        const float* p = planes_ + k * planeSize_;
        const __m128 low = _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (p + at));
        return _mm_loadh_pi (low, reinterpret_cast<const __m64*> (p + atNext));
    };
    return _mm_add_ps (
        _mm_add_ps (_mm_add_ps (_mm_add_ps (_mm_mul_ps (w.w1, plane (1)), _mm_mul_ps (w.w0, plane (0))),
                                _mm_mul_ps (w.w2, plane (2))),
                    _mm_mul_ps (w.w3, plane (3))),
        w.mean);
}

inline double Diode2TableReaderPCA4::read (double sample, double previous, const Weights& w) const noexcept
{
    const double pu = ((double)inputOffset_ + sample) * (double)inputScale_;
    const double pv = ((double)stateOffset_ + previous) * (double)stateScale_;

    // Inside the grid, floor is the truncation and the next point exists; NaN fails too.
    if (!(pu >= 0.0 && pu < (double)lastX_ && pv >= 0.0 && pv < (double)lastY_))
    {
        lookup (sample, previous);
        return sample;
    }

    const int i = (int)pu;
    const int j = (int)pv;
    const double fu = pu - (double)i;
    const double fv = pv - (double)j;

    const __m128 g = corners (i * ny_ + j, w);
    const __m128d c01 = _mm_cvtps_pd (g);
    const __m128d c23 = _mm_cvtps_pd (_mm_movehl_ps (g, g));
    const double c0 = _mm_cvtsd_f64 (c01);
    const double c1 = _mm_cvtsd_f64 (_mm_unpackhi_pd (c01, c01));
    const double c2 = _mm_cvtsd_f64 (c23);
    const double c3 = _mm_cvtsd_f64 (_mm_unpackhi_pd (c23, c23));
    return c0 * (1.0 - fu) * (1.0 - fv) + c2 * fu * (1.0 - fv) + c1 * (1.0 - fu) * fv + c3 * fu * fv;
}

inline __m128d Diode2TableReaderPCA4::readPair (__m128d samples, __m128d previous,
                                                const Weights& w) const noexcept
{
    const __m128d pu = _mm_mul_pd (_mm_add_pd (_mm_set1_pd ((double)inputOffset_), samples),
                                   _mm_set1_pd ((double)inputScale_));
    const __m128d pv = _mm_mul_pd (_mm_add_pd (_mm_set1_pd ((double)stateOffset_), previous),
                                   _mm_set1_pd ((double)stateScale_));

    const __m128d zero = _mm_setzero_pd();
    const __m128d inside =
        _mm_and_pd (_mm_and_pd (_mm_cmpge_pd (pu, zero), _mm_cmplt_pd (pu, _mm_set1_pd ((double)lastX_))),
                    _mm_and_pd (_mm_cmpge_pd (pv, zero), _mm_cmplt_pd (pv, _mm_set1_pd ((double)lastY_))));
    if (_mm_movemask_pd (inside) != 3)
    {
        alignas (16) double s[2], p[2];
        _mm_store_pd (s, samples);
        _mm_store_pd (p, previous);
        return _mm_set_pd (read (s[1], p[1], w), read (s[0], p[0], w));
    }

    const __m128i i = _mm_cvttpd_epi32 (pu);
    const __m128i j = _mm_cvttpd_epi32 (pv);
    const __m128d fu = _mm_sub_pd (pu, _mm_cvtepi32_pd (i));
    const __m128d fv = _mm_sub_pd (pv, _mm_cvtepi32_pd (j));

    // Grid offsets of both lanes, in 32-bit lanes 0 and 1.
    const int atLeft = _mm_cvtsi128_si32 (i) * ny_ + _mm_cvtsi128_si32 (j);
    const int atRight =
        _mm_cvtsi128_si32 (_mm_shuffle_epi32 (i, 1)) * ny_ + _mm_cvtsi128_si32 (_mm_shuffle_epi32 (j, 1));
    const __m128 gLeft = corners (atLeft, w);
    const __m128 gRight = corners (atRight, w);

    // Corner k of both lanes: (left, right).
    const __m128d l01 = _mm_cvtps_pd (gLeft);
    const __m128d l23 = _mm_cvtps_pd (_mm_movehl_ps (gLeft, gLeft));
    const __m128d r01 = _mm_cvtps_pd (gRight);
    const __m128d r23 = _mm_cvtps_pd (_mm_movehl_ps (gRight, gRight));
    const __m128d c0 = _mm_unpacklo_pd (l01, r01);
    const __m128d c1 = _mm_unpackhi_pd (l01, r01);
    const __m128d c2 = _mm_unpacklo_pd (l23, r23);
    const __m128d c3 = _mm_unpackhi_pd (l23, r23);

    const __m128d one = _mm_set1_pd (1.0);
    const __m128d gu = _mm_sub_pd (one, fu);
    const __m128d gv = _mm_sub_pd (one, fv);
    const __m128d sum =
        _mm_add_pd (_mm_mul_pd (_mm_mul_pd (c0, gu), gv), _mm_mul_pd (_mm_mul_pd (c2, fu), gv));
    return _mm_add_pd (_mm_add_pd (sum, _mm_mul_pd (_mm_mul_pd (c1, gu), fv)),
                       _mm_mul_pd (_mm_mul_pd (c3, fu), fv));
}