#pragma once

#include "dsp/OversamplingFilter.h"

#include <algorithm>
#include <emmintrin.h>
#include <utility>

// Block-rate form of oversampling::filterStep. Every step performs exactly the operations of
// filterStep in the same order, so the outputs are the same to the bit; what changes is how the
// work is laid out:
// - the two channels of a stereo frame share the two lanes of one SSE2 register (each lane is
//   plain IEEE double arithmetic, no fused multiply-add);
// - the histories live in a linear window that only slides once per chunk instead of shifting
//   every value on every sub-sample;
// - the interpolation filter skips the products of the zeros that zero-stuffing put into its
//   input. Such a term is (+-0) * b; adding it to the accumulator can at most change the sign of
//   a zero accumulator, and the final (acc + 1e-20) - 1e-20 turns either zero into +0, so the
//   output bits cannot differ. A zero pair partner is dropped the same way (v + 0 == v but for
//   the sign of a zero v).
namespace oversampling::kernel
{
// One lane (mono) or two lanes (stereo) of doubles with the four operations filterStep uses.
struct Mono
{
    double v;
    static Mono load (const double* p) noexcept { return { *p }; }
    void store (double* p) const noexcept { *p = v; }
    static Mono splat (double d) noexcept { return { d }; }
    friend Mono operator+ (Mono a, Mono b) noexcept { return { a.v + b.v }; }
    friend Mono operator- (Mono a, Mono b) noexcept { return { a.v - b.v }; }
    friend Mono operator* (Mono a, Mono b) noexcept { return { a.v * b.v }; }
    static constexpr int lanes = 1;
};

struct Stereo
{
    __m128d v;
    static Stereo load (const double* p) noexcept { return { _mm_load_pd (p) }; }
    void store (double* p) const noexcept { _mm_store_pd (p, v); }
    static Stereo splat (double d) noexcept { return { _mm_set1_pd (d) }; }
    friend Stereo operator+ (Stereo a, Stereo b) noexcept { return { _mm_add_pd (a.v, b.v) }; }
    friend Stereo operator- (Stereo a, Stereo b) noexcept { return { _mm_sub_pd (a.v, b.v) }; }
    friend Stereo operator* (Stereo a, Stereo b) noexcept { return { _mm_mul_pd (a.v, b.v) }; }
    static constexpr int lanes = 2;
};

// Coefficients broadcast to every lane once per block.
template <class V>
struct Coefficients
{
    V b[8];
    V a[numCoefficients];

    explicit Coefficients (const FilterBank& bank) noexcept
    {
        for (int k = 0; k < 8; ++k)
            b[k] = V::splat (bank.b[k]);
        for (int k = 0; k < numCoefficients; ++k)
            a[k] = V::splat (bank.a[k]);
    }
};

// One filter's memory for a block: inputs and outputs by time, oldest first, one frame of
// V::lanes doubles per time step. Position `pos` is the step about to run.
template <class V>
struct Window
{
    static constexpr int chunk = 128; // a multiple of every sub-sample count
    static constexpr int length = order + chunk;
    alignas (16) double x[length * V::lanes];
    alignas (16) double y[length * V::lanes];
    int pos = order;

    double* xAt (int t) noexcept { return x + t * V::lanes; }
    double* yAt (int t) noexcept { return y + t * V::lanes; }

    void load (const History* const* channels) noexcept
    {
        for (int c = 0; c < V::lanes; ++c)
            for (int k = 0; k < order; ++k)
            {
                x[(order - 1 - k) * V::lanes + c] = channels[c]->x[k];
                y[(order - 1 - k) * V::lanes + c] = channels[c]->y[k];
            }
        pos = order;
    }

    void store (History* const* channels) const noexcept
    {
        for (int c = 0; c < V::lanes; ++c)
            for (int k = 0; k < order; ++k)
            {
                channels[c]->x[k] = x[(pos - 1 - k) * V::lanes + c];
                channels[c]->y[k] = y[(pos - 1 - k) * V::lanes + c];
            }
    }

    // Makes room for n more steps (n divides chunk, and every block advances by whole frames).
    void reserve (int n) noexcept
    {
        if (pos + n <= length)
            return;
        std::copy (x + (pos - order) * V::lanes, x + pos * V::lanes, x);
        std::copy (y + (pos - order) * V::lanes, y + pos * V::lanes, y);
        pos = order;
    }
};

// True when the input at time offset d from sub-sample J of an N-times frame is a stuffed zero.
template <int N, int J>
constexpr bool stuffedZero (int d) noexcept
{
    return ((J + d) % N + N) % N != 0;
}

// Stores the sub-sample input and returns the feed-forward sum of filterStep for it:
// (x[n-k] + x[n-14+k]) * b[k] for k = 0..6, then x[n-7] * b[7]. With N > 1 the input carries
// N-times zero-stuffing and sub-sample J's stuffed zeros are left out.
template <int N, int J, class V>
inline V feedForward (V in, Window<V>& w, const Coefficients<V>& c) noexcept
{
    const int t = w.pos;
    in.store (w.xAt (t));
    const auto X = [&] (int d) { return V::load (w.xAt (t + d)); };

    V acc {};
    bool started = false;
    const auto addTerm = [&] (V term)
    {
        acc = started ? acc + term : term;
        started = true;
    };
    const auto pairTerm = [&] (int k)
    {
        const bool zNew = N > 1 && stuffedZero<N, J> (-k);
        const bool zOld = N > 1 && stuffedZero<N, J> (-order + k);
        if (zNew && zOld)
            return;
        if (zNew)
            addTerm (X (-order + k) * c.b[k]);
        else if (zOld)
            addTerm (X (-k) * c.b[k]);
        else
            addTerm ((X (-k) + X (-order + k)) * c.b[k]);
    };
    pairTerm (0);
    pairTerm (1);
    pairTerm (2);
    pairTerm (3);
    pairTerm (4);
    pairTerm (5);
    pairTerm (6);
    if (! (N > 1 && stuffedZero<N, J> (-7)))
        addTerm (X (-7) * c.b[7]);
    return acc;
}

// The end of filterStep: the flush to zero, then the output into the history.
template <class V>
inline V finish (V acc, Window<V>& w) noexcept
{
    const V offset = V::splat (1e-20);
    const V y = (acc + offset) - offset;
    y.store (w.yAt (w.pos));
    ++w.pos;
    return y;
}

// One filterStep on the sub-sample input `in`; returns the output.
template <int N, int J, class V>
inline V step (V in, Window<V>& w, const Coefficients<V>& c) noexcept
{
    V acc = feedForward<N, J> (in, w, c);
    const double* y = w.yAt (w.pos);
    for (int k = 1; k <= order; ++k)
        acc = acc - c.a[k] * V::load (y - k * V::lanes);
    return finish (acc, w);
}

// Two independent filterSteps with their recursions interleaved term by term, so each one's
// latency hides the other's: the interpolation of one sub-sample and the decimation of the one
// before. Each keeps its own order of operations.
template <int N, int J, class V>
inline void stepPair (V inUp, Window<V>& up, V& outUp, V inDown, Window<V>& down, V& outDown,
                      const Coefficients<V>& c) noexcept
{
    V accUp = feedForward<N, J> (inUp, up, c);
    V accDown = feedForward<1, 0> (inDown, down, c);
    const double* yUp = up.yAt (up.pos);
    const double* yDown = down.yAt (down.pos);
    for (int k = 1; k <= order; ++k)
    {
        accUp = accUp - c.a[k] * V::load (yUp - k * V::lanes);
        accDown = accDown - c.a[k] * V::load (yDown - k * V::lanes);
    }
    outUp = finish (accUp, up);
    outDown = finish (accDown, down);
}
} // namespace oversampling::kernel

namespace oversampling::kernel
{
// Whether the interpolation memory holds zeros wherever N-times zero-stuffing puts them, so
// step<N, ...> may skip those terms. Histories cleared, or written by whole N-times frames,
// pass; a history left by another factor or by arbitrary input takes the full steps.
template <class V>
bool holdsStuffedZeros (const Window<V>& w, int n) noexcept
{
    for (int d = -order; d < 0; ++d)
        if (((d % n) + n) % n != 0)
            for (int c = 0; c < V::lanes; ++c)
                if (w.x[(order + d) * V::lanes + c] != 0.0)
                    return false;
    return true;
}

template <class V>
inline V zero() noexcept
{
    return V::splat (0.0);
}

// Runs fn(std::integral_constant<int, J>) for J = 0..N-1, unrolled.
template <int N, class Fn, int... J>
inline void unrollImpl (Fn&& fn, std::integer_sequence<int, J...>) noexcept
{
    (fn (std::integral_constant<int, J>{}), ...);
}

template <int N, class Fn>
inline void unroll (Fn&& fn) noexcept
{
    unrollImpl<N> (fn, std::make_integer_sequence<int, N>{});
}

// One base-rate frame through an N-times oversampler: interpolation of the zero-stuffed frame,
// shape() on every sub-sample in order, decimation, and sub-sample 0 out. Interpolation of the
// next sub-sample is issued before the decimation of the current one: the two recursions are
// independent, so the processor overlaps them. S is N when the zero terms may be skipped, else 1.
template <int N, int S, class V, class Shape>
inline V oversampleFrame (V in, Window<V>& up, Window<V>& down, const Coefficients<V>& c, Shape&& shape) noexcept
{
    V sub[(size_t) N];
    V out {};
    sub[0] = step<S, 0> (in, up, c);
    unroll<N> (
        [&] (auto j)
        {
            constexpr int J = decltype (j)::value;
            V d;
            if constexpr (J + 1 < N)
                stepPair<S, (J + 1) % S> (zero<V>(), up, sub[J + 1], shape (sub[J]), down, d, c);
            else
                d = step<1, 0> (shape (sub[J]), down, c);
            if constexpr (J == 0)
                out = d;
        });
    return out;
}
} // namespace oversampling::kernel

namespace oversampling::kernel
{
inline Stereo frame (double left, double right) noexcept
{
    return { _mm_set_pd (right, left) };
}
inline double left (Stereo v) noexcept
{
    return _mm_cvtsd_f64 (v.v);
}
inline double right (Stereo v) noexcept
{
    return _mm_cvtsd_f64 (_mm_unpackhi_pd (v.v, v.v));
}

// A block of numFrames base-rate frames through the bank's filters with n sub-samples per frame
// (1, 2, 4 or 8): in(i) gives frame i already stuffed (times n), out(i, v) takes the result.
// up and down name the interpolation and decimation memories of each lane.
template <class V, class In, class Out, class Shape>
void oversampleBlock (const FilterBank& bank, History* const* up, History* const* down, int n, int numFrames,
                      In&& in, Out&& out, Shape&& shape) noexcept
{
    const Coefficients<V> c (bank);
    Window<V> windowUp;
    Window<V> windowDown;
    windowUp.load (up);
    windowDown.load (down);

    const auto run = [&] (auto factor, auto skipFactor)
    {
        constexpr int N = decltype (factor)::value;
        constexpr int S = decltype (skipFactor)::value;
        for (int i = 0; i < numFrames; ++i)
        {
            windowUp.reserve (N);
            windowDown.reserve (N);
            out (i, oversampleFrame<N, S> (in (i), windowUp, windowDown, c, shape));
        }
    };

    using One = std::integral_constant<int, 1>;
    const bool skip = holdsStuffedZeros (windowUp, n);
    switch (n)
    {
        case 2:
            skip ? run (std::integral_constant<int, 2>{}, std::integral_constant<int, 2>{})
                 : run (std::integral_constant<int, 2>{}, One{});
            break;
        case 4:
            skip ? run (std::integral_constant<int, 4>{}, std::integral_constant<int, 4>{})
                 : run (std::integral_constant<int, 4>{}, One{});
            break;
        case 8:
            skip ? run (std::integral_constant<int, 8>{}, std::integral_constant<int, 8>{})
                 : run (std::integral_constant<int, 8>{}, One{});
            break;
        default: run (One{}, One{}); break;
    }

    windowUp.store (up);
    windowDown.store (down);
}
} // namespace oversampling::kernel

namespace oversampling::kernel
{
// A float buffer pair (or one mono buffer) through oversampleBlock in place: each sample stuffed
// as (double) sample * n, each result rounded back to float.
template <class Shape>
void oversampleStereo (FilterBank& bank, int n, float* left, float* right, int numSamples, Shape&& shape) noexcept
{
    const double gain = (double) n;
    History* up[] = { &bank.interpolationLeft, &bank.interpolationRight };
    History* down[] = { &bank.decimationLeft, &bank.decimationRight };
    oversampleBlock<Stereo> (
        bank, up, down, n, numSamples,
        [&] (int i) { return frame ((double) left[i] * gain, (double) right[i] * gain); },
        [&] (int i, Stereo v)
        {
            left[i] = (float) kernel::left (v);
            right[i] = (float) kernel::right (v);
        },
        shape);
}

template <class Shape>
void oversampleMono (FilterBank& bank, int n, float* samples, int numSamples, Shape&& shape) noexcept
{
    const double gain = (double) n;
    History* up[] = { &bank.interpolationLeft };
    History* down[] = { &bank.decimationLeft };
    oversampleBlock<Mono> (
        bank, up, down, n, numSamples, [&] (int i) { return Mono { (double) samples[i] * gain }; },
        [&] (int i, Mono v) { samples[i] = (float) v.v; }, shape);
}
} // namespace oversampling::kernel
