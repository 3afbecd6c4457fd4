#pragma once

#include "dsp/oversampling/OversamplingFilter.h"

#include <algorithm>
#include <emmintrin.h>
#ifdef __AVX__
#include <immintrin.h>
#endif
#include <type_traits>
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
//   the sign of a zero v);
// - a block is software-pipelined over chunks of frames (Pipeline), so the interpolation and
//   decimation recursions and the shaping in between overlap instead of waiting in turn;
// - the model's dry path may ride along in the same loop (its own memories, no shaping), in
//   the upper lanes of AVX registers where the processor has them (OversamplingAvx.h).
namespace oversampling::kernel
{
// One lane (mono) or two lanes (stereo) of doubles with the four operations filterStep uses.
struct Mono
{
    double v;
    static Mono load (const double* p) noexcept { return {*p}; }
    void store (double* p) const noexcept { *p = v; }
    static Mono splat (double d) noexcept { return {d}; }
    friend Mono operator+ (Mono a, Mono b) noexcept { return {a.v + b.v}; }
    friend Mono operator- (Mono a, Mono b) noexcept { return {a.v - b.v}; }
    friend Mono operator* (Mono a, Mono b) noexcept { return {a.v * b.v}; }
    // Keeps the value in a register, so the compiler does not fold a reload into each use.
    void pin() noexcept { asm("" : "+x"(v)); }
    static constexpr int lanes = 1;
};

struct Stereo
{
    __m128d v;
    static Stereo load (const double* p) noexcept { return {_mm_load_pd (p)}; }
    void store (double* p) const noexcept { _mm_store_pd (p, v); }
    static Stereo splat (double d) noexcept { return {_mm_set1_pd (d)}; }
    friend Stereo operator+ (Stereo a, Stereo b) noexcept { return {_mm_add_pd (a.v, b.v)}; }
    friend Stereo operator- (Stereo a, Stereo b) noexcept { return {_mm_sub_pd (a.v, b.v)}; }
    friend Stereo operator* (Stereo a, Stereo b) noexcept { return {_mm_mul_pd (a.v, b.v)}; }
    void pin() noexcept { asm("" : "+x"(v)); }
    static constexpr int lanes = 2;
};

#ifdef __AVX__
// Four lanes in one AVX register, for the translation unit built for AVX only: the stereo wet
// path in lanes 0 and 1, the stereo dry path riding along in lanes 2 and 3.
struct Quad
{
    __m256d v;
    static Quad load (const double* p) noexcept { return {_mm256_load_pd (p)}; }
    void store (double* p) const noexcept { _mm256_store_pd (p, v); }
    static Quad splat (double d) noexcept { return {_mm256_set1_pd (d)}; }
    friend Quad operator+ (Quad a, Quad b) noexcept { return {_mm256_add_pd (a.v, b.v)}; }
    friend Quad operator- (Quad a, Quad b) noexcept { return {_mm256_sub_pd (a.v, b.v)}; }
    friend Quad operator* (Quad a, Quad b) noexcept { return {_mm256_mul_pd (a.v, b.v)}; }
    void pin() noexcept { asm("" : "+x"(v)); }
    static constexpr int lanes = 4;
};
#endif

inline Stereo frame (double left, double right) noexcept
{
    return {_mm_set_pd (right, left)};
}
inline double left (Stereo v) noexcept
{
    return _mm_cvtsd_f64 (v.v);
}
inline double right (Stereo v) noexcept
{
    return _mm_cvtsd_f64 (_mm_unpackhi_pd (v.v, v.v));
}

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
    alignas (32) double x[length * V::lanes];
    alignas (32) double y[length * V::lanes];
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

// Adds term K of the feed-forward sum to acc and goes on with K + 1; Started says whether acc
// holds a term yet. Terms made only of stuffed zeros are left out at compile time.
template <int N, int J, int K, bool Started, class V>
[[gnu::always_inline]] inline V feedForwardFrom (V acc, const double* x, const Coefficients<V>& c) noexcept
{
    if constexpr (K > 7)
    {
        return acc;
    }
    else
    {
        const auto X = [x] (int d) { return V::load (x + d * V::lanes); };
        constexpr bool zNew = N > 1 && stuffedZero<N, J> (-K);
        constexpr bool zOld = K == 7 || (N > 1 && stuffedZero<N, J> (-order + K));
        if constexpr (zNew && zOld)
        {
            return feedForwardFrom<N, J, K + 1, Started> (acc, x, c);
        }
        else
        {
            V term;
            if constexpr (zNew)
                term = X (-order + K) * c.b[K];
            else if constexpr (zOld)
                term = X (-K) * c.b[K];
            else
                term = (X (-K) + X (-order + K)) * c.b[K];
            if constexpr (Started)
                term = acc + term;
            return feedForwardFrom<N, J, K + 1, true> (term, x, c);
        }
    }
}

// A filter's memory at one time step: x and y point at the slots of the step about to run,
// the history lies below them (one frame of V::lanes doubles per step).
struct Slot
{
    double* x;
    double* y;
};

// Stores the sub-sample input and returns the feed-forward sum of filterStep for it:
// (x[n-k] + x[n-14+k]) * b[k] for k = 0..6, then x[n-7] * b[7]. With N > 1 the input carries
// N-times zero-stuffing and sub-sample J's stuffed zeros are left out.
template <int N, int J, class V>
[[gnu::always_inline]] inline V feedForward (V in, Slot at, const Coefficients<V>& c) noexcept
{
    in.store (at.x);
    return feedForwardFrom<N, J, 0, false> (V{}, at.x, c);
}

// The end of filterStep: the flush to zero, then the output into the history.
template <class V>
[[gnu::always_inline]] inline V finish (V acc, Slot at) noexcept
{
    const V offset = V::splat (1e-20);
    const V y = (acc + offset) - offset;
    y.store (at.y);
    return y;
}

// One filterStep on the sub-sample input `in`; returns the output.
template <int N, int J, class V>
[[gnu::always_inline]] inline V step (V in, Slot at, const Coefficients<V>& c) noexcept
{
    V acc = feedForward<N, J> (in, at, c);
    for (int k = 1; k <= order; ++k)
        acc = acc - c.a[k] * V::load (at.y - k * V::lanes);
    return finish (acc, at);
}

// Two independent filterSteps (interpolation: N, J; decimation: full) whose recursions take
// each feedback coefficient from one register load: the loads, not the arithmetic, are what
// the processor runs short of. Each keeps its own order of operations.
template <int N, int J, class V>
[[gnu::always_inline]] inline void stepPair (V inUp, Slot up, V& outUp, V inDown, Slot down, V& outDown,
                                             const Coefficients<V>& c) noexcept
{
    V accUp = feedForward<N, J> (inUp, up, c);
    V accDown = feedForward<1, 0> (inDown, down, c);
    for (int k = 1; k <= order; ++k)
    {
        V a = c.a[k];
        a.pin();
        accUp = accUp - a * V::load (up.y - k * V::lanes);
        accDown = accDown - a * V::load (down.y - k * V::lanes);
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

// One base-rate frame of the clipping path (wet) and of the optional delay-matching path
// that rides along (dry): both run the same filter, the dry one without shaping.
template <class V>
struct FramePair
{
    V wet, dry;
};

// Whether shape(a, b, outA, outB) shapes two consecutive sub-samples at once.
template <class Shape, class V, class = void>
struct ShapesPairs : std::false_type
{
};

template <class Shape, class V>
struct ShapesPairs<Shape, V,
                   std::void_t<decltype (std::declval<Shape&>() (std::declval<V>(), std::declval<V>(),
                                                                 std::declval<V&>(), std::declval<V&>()))>>
    : std::true_type
{
};

// The block is worked in chunks of frames, software-pipelined: while one chunk is interpolated,
// the chunk before it is decimated, and each frame is shaped while the next one is interpolated.
// The recursions and the shaping then never wait for one another within an iteration: the
// shaping finds its input computed and leaves the scheduler at once instead of crowding it
// while the recursions run. Every filter, and shape(), still sees its own inputs in their
// original order.
template <int N, int S, class V, bool Dry>
struct Pipeline
{
    static constexpr int chunk = Window<V>::chunk;
    static constexpr int framesPerChunk = chunk / N;

    const Coefficients<V>& c;
    Window<V>& up;
    Window<V>& down;
    Window<V>* dryUp;
    Window<V>* dryDown;
    V interpolated[(size_t)chunk]; // this chunk's interpolated sub-samples, not yet shaped
    V shaped[(size_t)chunk];       // shaped ones, the previous chunk's until overwritten
    V dryShaped[Dry ? (size_t)chunk : 1];

    // Where the interpolation and decimation memories of the current frame start; each frame
    // takes N steps from there, and the positions advance once per frame.
    struct Frame
    {
        Slot up, down, dryUp, dryDown;
    };

    static Slot slotAt (Window<V>& w, int j) noexcept { return {w.xAt (w.pos + j), w.yAt (w.pos + j)}; }

    Frame beginUp() noexcept
    {
        up.reserve (N);
        Frame at{};
        at.up = slotAt (up, 0);
        if constexpr (Dry)
        {
            dryUp->reserve (N);
            at.dryUp = slotAt (*dryUp, 0);
        }
        return at;
    }

    void beginDown (Frame& at) noexcept
    {
        down.reserve (N);
        at.down = slotAt (down, 0);
        if constexpr (Dry)
        {
            dryDown->reserve (N);
            at.dryDown = slotAt (*dryDown, 0);
        }
    }

    void endUp() noexcept
    {
        up.pos += N;
        if constexpr (Dry)
            dryUp->pos += N;
    }

    void endDown() noexcept
    {
        down.pos += N;
        if constexpr (Dry)
            dryDown->pos += N;
    }

    static Slot next (Slot s, int j) noexcept { return {s.x + j * V::lanes, s.y + j * V::lanes}; }

    template <int J>
    [[gnu::always_inline]] void interpolateSub (int f, const Frame& at, const FramePair<V>& in) noexcept
    {
        interpolated[f * N + J] = step<S, J> (J == 0 ? in.wet : zero<V>(), next (at.up, J), c);
        if constexpr (Dry)
            dryShaped[f * N + J] = step<S, J> (J == 0 ? in.dry : zero<V>(), next (at.dryUp, J), c);
    }

    template <int J>
    [[gnu::always_inline]] void decimateSub (int f, const Frame& at, FramePair<V>& out) noexcept
    {
        const V d = step<1, 0> (shaped[f * N + J], next (at.down, J), c);
        if constexpr (J == 0)
            out.wet = d;
        if constexpr (Dry)
        {
            const V dd = step<1, 0> (dryShaped[f * N + J], next (at.dryDown, J), c);
            if constexpr (J == 0)
                out.dry = dd;
        }
    }

    // The decimation of slot f (previous chunk) and the interpolation of slot f (this chunk),
    // recursions paired. The decimation reads each dry sub-sample before the interpolation
    // overwrites it.
    template <int J>
    [[gnu::always_inline]] void decimateAndInterpolateSub (int f, const Frame& at, const FramePair<V>& in,
                                                           FramePair<V>& out) noexcept
    {
        V u, d;
        stepPair<S, J> (J == 0 ? in.wet : zero<V>(), next (at.up, J), u, shaped[f * N + J], next (at.down, J),
                        d, c);
        interpolated[f * N + J] = u;
        if constexpr (J == 0)
            out.wet = d;
        if constexpr (Dry)
        {
            V du, dd;
            stepPair<S, J> (J == 0 ? in.dry : zero<V>(), next (at.dryUp, J), du, dryShaped[f * N + J],
                            next (at.dryDown, J), dd, c);
            dryShaped[f * N + J] = du;
            if constexpr (J == 0)
                out.dry = dd;
        }
    }

    // Shapes sub-sample J of the frame starting at slot `first`. A shape that can take two
    // sub-samples at once (ShapesPairs) gets J and J + 1 together at even J, in order.
    template <int J, class Shape>
    [[gnu::always_inline]] void shapeSub (int first, Shape& shape) noexcept
    {
        if constexpr (N % 2 != 0 || !ShapesPairs<Shape, V>::value)
            shaped[first + J] = shape (interpolated[first + J]);
        else if constexpr (J % 2 == 0)
            shape (interpolated[first + J], interpolated[first + J + 1], shaped[first + J],
                   shaped[first + J + 1]);
    }

    template <class Shape>
    [[gnu::always_inline]] void shapeFrame (int first, Shape& shape) noexcept
    {
        unroll<N> ([&] (auto j) { shapeSub<decltype (j)::value> (first, shape); });
    }

    // Interpolates frame `in` into slot f and shapes the frame before it.
    template <class Shape>
    [[gnu::always_inline]] void interpolate (int f, FramePair<V> in, Shape& shape) noexcept
    {
        const Frame at = beginUp();
        unroll<N> (
            [&] (auto j)
            {
                constexpr int J = decltype (j)::value;
                interpolateSub<J> (f, at, in);
                if (f > 0)
                    shapeSub<J> ((f - 1) * N, shape);
            });
        endUp();
    }

    // Decimates the shaped sub-samples in slot f; returns sub-sample 0 of each path.
    [[gnu::always_inline]] FramePair<V> decimate (int f) noexcept
    {
        Frame at{};
        beginDown (at);
        FramePair<V> out{};
        unroll<N> ([&] (auto j) { decimateSub<decltype (j)::value> (f, at, out); });
        endDown();
        return out;
    }

    // All three in one frame slot: the decimation reads each shaped sub-sample of the previous
    // chunk before the shaping of this chunk's frame f - 1 (slot f - 1) could overwrite it.
    template <class Shape>
    [[gnu::always_inline]] FramePair<V> decimateAndInterpolate (int f, FramePair<V> in, Shape& shape) noexcept
    {
        Frame at = beginUp();
        beginDown (at);
        FramePair<V> out{};
        unroll<N> (
            [&] (auto j)
            {
                constexpr int J = decltype (j)::value;
                decimateAndInterpolateSub<J> (f, at, in, out);
                if (f > 0)
                    shapeSub<J> ((f - 1) * N, shape);
            });
        endUp();
        endDown();
        return out;
    }

    template <class In, class Out, class Shape>
    void run (int numFrames, In& in, Out& out, Shape& shape) noexcept
    {
        int pending = 0; // frames of the previous chunk waiting for decimation
        for (int first = 0; first < numFrames;)
        {
            const int count = std::min (framesPerChunk, numFrames - first);
            const int both = std::min (count, pending);
            const int firstPending = first - pending;
            int f = 0;
            for (; f < both; ++f)
                out (firstPending + f, decimateAndInterpolate (f, in (first + f), shape));
            for (int g = f; g < pending; ++g)
                out (firstPending + g, decimate (g));
            for (; f < count; ++f)
                interpolate (f, in (first + f), shape);
            shapeFrame ((count - 1) * N, shape);
            pending = count;
            first += count;
        }
        for (int f = 0; f < pending; ++f)
            out (numFrames - pending + f, decimate (f));
    }
};

// The memories of one path's interpolation and decimation filters, one History per lane.
struct PathHistories
{
    History* const* up;
    History* const* down;
};

// A block of numFrames base-rate frames through the bank's filters with n sub-samples per frame
// (1, 2, 4 or 8): in(i) gives frame i already stuffed (times n), shape() runs on every
// interpolated sub-sample in order, out(i, v) takes sub-sample 0 of decimated frame i.
// With a dry path its frames go through the same filters (its own memories) unshaped.
// CanRide = false leaves out the code for a dry path (dry must then be null).
template <class V, bool CanRide = true, class In, class Out, class Shape>
void oversampleBlock (const FilterBank& bank, PathHistories wet, const PathHistories* dry, int n,
                      int numFrames, In&& in, Out&& out, Shape&& shape) noexcept
{
    const Coefficients<V> c (bank);
    Window<V> windowUp;
    Window<V> windowDown;
    windowUp.load (wet.up);
    windowDown.load (wet.down);

    // The dry path's memories take stack space only where a dry path can ride along.
    struct DryWindows
    {
        Window<V> up, down;
    };
    [[maybe_unused]] std::conditional_t<CanRide, DryWindows, char> dryWindows;
    bool skip = holdsStuffedZeros (windowUp, n);
    if constexpr (CanRide)
    {
        if (dry != nullptr)
        {
            dryWindows.up.load (dry->up);
            dryWindows.down.load (dry->down);
            skip = skip && holdsStuffedZeros (dryWindows.up, n);
        }
    }

    const auto run = [&] (auto factor, auto skipFactor)
    {
        constexpr int N = decltype (factor)::value;
        constexpr int S = decltype (skipFactor)::value;
        if constexpr (CanRide)
        {
            if (dry != nullptr)
            {
                Pipeline<N, S, V, true>{c, windowUp, windowDown, &dryWindows.up, &dryWindows.down, {}, {}, {}}
                    .run (numFrames, in, out, shape);
                return;
            }
        }
        Pipeline<N, S, V, false>{c, windowUp, windowDown, nullptr, nullptr, {}, {}, {}}.run (numFrames, in,
                                                                                             out, shape);
    };
    using One = std::integral_constant<int, 1>;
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
        default:
            run (One{}, One{});
            break;
    }

    windowUp.store (wet.up);
    windowDown.store (wet.down);
    if constexpr (CanRide)
    {
        if (dry != nullptr)
        {
            dryWindows.up.store (dry->up);
            dryWindows.down.store (dry->down);
        }
    }
}
} // namespace oversampling::kernel

namespace oversampling::kernel
{
// Dry buffers that ride along with a clipping stage's block: the same number of frames through
// a FilterBank with the same coefficients as the stage's.
struct DryBuffers
{
    FilterBank* bank = nullptr;
    float* left = nullptr;
    float* right = nullptr; // unused in mono
};

// A float buffer pair (or one mono buffer) through oversampleBlock in place: each sample stuffed
// as (double) sample * n, each result rounded back to float. The dry buffers, when given, are
// treated the same way without shaping.
template <class Shape>
void oversampleStereo (FilterBank& bank, int n, float* left, float* right, int numSamples, Shape&& shape,
                       const DryBuffers& dry = {}) noexcept
{
    const double gain = (double)n;
    History* up[] = {&bank.interpolationLeft, &bank.interpolationRight};
    History* down[] = {&bank.decimationLeft, &bank.decimationRight};
    float* dryL = dry.left;
    float* dryR = dry.right;
    if (dry.bank == nullptr)
    {
        dryL = left;
        dryR = right;
    }
    FilterBank& dryBank = dry.bank != nullptr ? *dry.bank : bank;
    History* dryUp[] = {&dryBank.interpolationLeft, &dryBank.interpolationRight};
    History* dryDown[] = {&dryBank.decimationLeft, &dryBank.decimationRight};
    const PathHistories dryPath{dryUp, dryDown};

    oversampleBlock<Stereo> (
        bank, PathHistories{up, down}, dry.bank != nullptr ? &dryPath : nullptr, n, numSamples,
        [&] (int i)
        {
            return FramePair<Stereo>{frame ((double)left[i] * gain, (double)right[i] * gain),
                                     frame ((double)dryL[i] * gain, (double)dryR[i] * gain)};
        },
        [&] (int i, FramePair<Stereo> v)
        {
            left[i] = (float)kernel::left (v.wet);
            right[i] = (float)kernel::right (v.wet);
            if (dry.bank != nullptr)
            {
                dryL[i] = (float)kernel::left (v.dry);
                dryR[i] = (float)kernel::right (v.dry);
            }
        },
        shape);
}

template <class Shape>
void oversampleMono (FilterBank& bank, int n, float* samples, int numSamples, Shape&& shape,
                     const DryBuffers& dry = {}) noexcept
{
    const double gain = (double)n;
    History* up[] = {&bank.interpolationLeft};
    History* down[] = {&bank.decimationLeft};
    float* drySamples = dry.bank != nullptr ? dry.left : samples;
    FilterBank& dryBank = dry.bank != nullptr ? *dry.bank : bank;
    History* dryUp[] = {&dryBank.interpolationLeft};
    History* dryDown[] = {&dryBank.decimationLeft};
    const PathHistories dryPath{dryUp, dryDown};

    oversampleBlock<Mono> (
        bank, PathHistories{up, down}, dry.bank != nullptr ? &dryPath : nullptr, n, numSamples,
        [&] (int i) {
            return FramePair<Mono>{Mono{(double)samples[i] * gain}, Mono{(double)drySamples[i] * gain}};
        },
        [&] (int i, FramePair<Mono> v)
        {
            samples[i] = (float)v.wet.v;
            if (dry.bank != nullptr)
                drySamples[i] = (float)v.dry.v;
        },
        shape);
}
} // namespace oversampling::kernel
