// Built with -mavx: nothing here may run before isAvailable() (in a baseline unit) says yes.
#include "dsp/oversampling/OversamplingAvx.h"

#include "dsp/diode/DiodeShapes.h"

#include <type_traits>

namespace oversampling::avx
{
namespace
{
using kernel::FramePair;
using kernel::Quad;
using kernel::Stereo;

// The shape sees the wet lanes (0 and 1) only; the dry lanes pass unchanged. The memoryless
// curve also takes the wet lanes of two consecutive sub-samples in one register.
template <class Shape>
struct WetShape
{
    Shape& shape;

    [[gnu::always_inline]] Quad operator() (Quad q) noexcept
    {
        // Lanes 0 and 1 (wet left and right) go to the shape as one Stereo, and inserting the
        // result at position 0 puts it back while keeping lanes 2 and 3 (dry) as they were.
        const Stereo shaped = shape (Stereo{_mm256_castpd256_pd128 (q.v)});
        return Quad{_mm256_insertf128_pd (q.v, shaped.v, 0)};
    }

    // This overload exists only for CurveShape, so ShapesPairs finds a pair form for that shape
    // alone; NetworkShape is shaped one sub-sample at a time.
    template <class S = Shape, std::enable_if_t<std::is_same_v<S, CurveShape>, int> = 0>
    [[gnu::always_inline]] void operator() (Quad a, Quad b, Quad& outA, Quad& outB) noexcept
    {
        // Selector 0x20 takes the low half of a and the low half of b, so sub-sample a's wet lanes
        // land in 0-1 and b's in 2-3.
        const __m256d wet = _mm256_permute2f128_pd (a.v, b.v, 0x20);
        const __m256d shaped = shape.reader.lookupQuad (OpampLimiter::limitQuad (wet));
        outA = Quad{_mm256_insertf128_pd (a.v, _mm256_castpd256_pd128 (shaped), 0)};
        // The upper half of the shaped result belongs to sub-sample b and returns to b's wet
        // lanes.
        outB = Quad{_mm256_insertf128_pd (b.v, _mm256_extractf128_pd (shaped, 1), 0)};
    }
};

template <class Shape>
void run (FilterBank& wet, FilterBank& dry, int n, float* left, float* right, float* dryLeft, float* dryRight,
          int numSamples, Shape& shape) noexcept
{
    // The gain of n makes up for the n - 1 stuffed zeros in each frame.
    const double gain = (double)n;
    // Window::load maps channel c to lane c, so this order puts wet left, wet right, dry left and
    // dry right in lanes 0 to 3.
    History* up[] = {&wet.interpolationLeft, &wet.interpolationRight, &dry.interpolationLeft,
                     &dry.interpolationRight};
    History* down[] = {&wet.decimationLeft, &wet.decimationRight, &dry.decimationLeft, &dry.decimationRight};

    WetShape<Shape> shapeWet{shape};

    // The dry path rides in the Quad's upper lanes rather than as a separate path, so no dry
    // histories are passed and the code for one is left out; the coefficients come from wet's bank
    // alone.
    kernel::oversampleBlock<Quad, false> (
        wet, kernel::PathHistories{up, down}, nullptr, n, numSamples,
        [&](int i) __attribute__ ((always_inline)) {
            const double l = (double)left[i] * gain;
            const double r = (double)right[i] * gain;
            const double dl = (double)dryLeft[i] * gain;
            const double dr = (double)dryRight[i] * gain;
            // _mm256_set_pd lists the highest lane first, so l lands in lane 0 and dr in lane 3;
            // the FramePair's dry half stays unused.
            return FramePair<Quad>{Quad{_mm256_set_pd (dr, dl, r, l)}, Quad{}};
        },
        [&](int i, FramePair<Quad> v) __attribute__ ((always_inline)) {
            // The decimated register holds wet in its lower half and dry in its upper half.
            const __m128d w = _mm256_castpd256_pd128 (v.wet.v);
            const __m128d d = _mm256_extractf128_pd (v.wet.v, 1);
            left[i] = (float)_mm_cvtsd_f64 (w);
            right[i] = (float)_mm_cvtsd_f64 (_mm_unpackhi_pd (w, w));
            dryLeft[i] = (float)_mm_cvtsd_f64 (d);
            dryRight[i] = (float)_mm_cvtsd_f64 (_mm_unpackhi_pd (d, d));
        },
        shapeWet);
}
} // namespace

// Each shape gets its own overload, so the template is built here, in the AVX unit only.
void processStereo (FilterBank& wet, FilterBank& dry, int n, float* left, float* right, float* dryLeft,
                    float* dryRight, int numSamples, CurveShape& shape) noexcept
{
    run (wet, dry, n, left, right, dryLeft, dryRight, numSamples, shape);
}

void processStereo (FilterBank& wet, FilterBank& dry, int n, float* left, float* right, float* dryLeft,
                    float* dryRight, int numSamples, NetworkShape& shape) noexcept
{
    run (wet, dry, n, left, right, dryLeft, dryRight, numSamples, shape);
}
} // namespace oversampling::avx
