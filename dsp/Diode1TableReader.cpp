#include "dsp/Diode1TableReader.h"

#include "dsp/DiodeReaderRate.h"

#include <cmath>
#include <emmintrin.h>

Diode1TableReader::Diode1TableReader()
{
    Diode1TableReader::clearState();
    Diode1TableReader::initialise();
}

void Diode1TableReader::setRange (float minimum, float maximum, int entries)
{
    jassert (entries >= 2 && maximum > minimum);
    numEntries_ = entries;
    lastIndex_ = entries - 1;
    inputMinimum_ = minimum;
    inputMaximum_ = maximum;
    inputRange_ = maximum - minimum;
    offset_ = 0.0f - minimum;
    scale_ = (float)(entries - 1) / inputRange_;
}

// The rate is bookkeeping only: the curve has no memory, so its lookup ignores it.
void Diode1TableReader::update()
{
    rate_ = diodeReaderRate (factorIndex_.load (std::memory_order_relaxed), sampleRate_);
}

void Diode1TableReader::lookup (double& sample) const noexcept
{
    jassert (table_ != nullptr);
    const int n = numEntries_;
    const double pos = ((double)offset_ + sample) * (double)scale_;
    const double whole = std::floor (pos);

    // Compare before converting to int, so positions beyond the int range and NaN never reach
    // the conversion. The top clamp holds the next-to-last entry, which is where the
    // interpolation arrives, so the curve stays continuous; the last entry only serves as the
    // fourth interpolation point.
    if (whole >= (double)(n - 2))
    {
        sample = (double)table_[n - 2];
        return;
    }
    if (!(whole > 0.0)) // at or below the first entry, or not a number
    {
        sample = (double)table_[0];
        return;
    }

    const int i = (int)whole;
    const double t = (pos - (double)i) + 1.0;
    const double p0 = (double)table_[i - 1];
    const double p1 = (double)table_[i];
    const double p2 = (double)table_[i + 1];
    const double p3 = (double)table_[i + 2];

    // Lagrange polynomial through the four entries at t = 0..3, evaluated between p1 and p2.
    // The 1/6 constant is this literal (two units in the last place above 1/6), not 1.0 / 6.0:
    // changing it changes the output bits.
    const double result = (p1 * (((t - 2.0) * t) * (t - 3.0))) * 0.5 -
                          (p0 * (((t - 1.0) * (t - 2.0)) * (t - 3.0))) * 0.1666666666666667 -
                          (p2 * (((t - 1.0) * t) * (t - 3.0))) * 0.5 +
                          (p3 * (((t - 1.0) * t) * (t - 2.0))) * 0.1666666666666667;

    sample = (double)(float)result;
}

void Diode1TableReader::lookupPair (double& left, double& right) const noexcept
{
    const __m128d pos =
        _mm_mul_pd (_mm_add_pd (_mm_set1_pd ((double) offset_), _mm_set_pd (right, left)), _mm_set1_pd ((double) scale_));

    // floor(pos) in 1 .. n - 3 exactly when 1 <= pos < n - 2; NaN fails both.
    const __m128d interior = _mm_and_pd (_mm_cmpge_pd (pos, _mm_set1_pd (1.0)),
                                         _mm_cmplt_pd (pos, _mm_set1_pd ((double) (numEntries_ - 2))));
    if (_mm_movemask_pd (interior) != 3)
    {
        lookup (left);
        lookup (right);
        return;
    }

    // Positive and far inside the int range: truncation is the floor.
    const __m128i whole = _mm_cvttpd_epi32 (pos);
    const int i0 = _mm_cvtsi128_si32 (whole);
    const int i1 = _mm_cvtsi128_si32 (_mm_shuffle_epi32 (whole, 1));
    const __m128d one = _mm_set1_pd (1.0);
    const __m128d two = _mm_set1_pd (2.0);
    const __m128d three = _mm_set1_pd (3.0);
    const __m128d t = _mm_add_pd (_mm_sub_pd (pos, _mm_cvtepi32_pd (whole)), one);
    const auto entries = [this, i0, i1] (int d)
    { return _mm_set_pd ((double) table_[i1 + d], (double) table_[i0 + d]); };
    const __m128d p0 = entries (-1);
    const __m128d p1 = entries (0);
    const __m128d p2 = entries (1);
    const __m128d p3 = entries (2);

    const __m128d tm1 = _mm_sub_pd (t, one);
    const __m128d tm2 = _mm_sub_pd (t, two);
    const __m128d tm3 = _mm_sub_pd (t, three);
    const __m128d half = _mm_set1_pd (0.5);
    const __m128d sixth = _mm_set1_pd (0.1666666666666667);

    const __m128d q1 = _mm_mul_pd (_mm_mul_pd (p1, _mm_mul_pd (_mm_mul_pd (tm2, t), tm3)), half);
    const __m128d q0 = _mm_mul_pd (_mm_mul_pd (p0, _mm_mul_pd (_mm_mul_pd (tm1, tm2), tm3)), sixth);
    const __m128d q2 = _mm_mul_pd (_mm_mul_pd (p2, _mm_mul_pd (_mm_mul_pd (tm1, t), tm3)), half);
    const __m128d q3 = _mm_mul_pd (_mm_mul_pd (p3, _mm_mul_pd (_mm_mul_pd (tm1, t), tm2)), sixth);
    const __m128d result = _mm_add_pd (_mm_sub_pd (_mm_sub_pd (q1, q0), q2), q3);

    const __m128d rounded = _mm_cvtps_pd (_mm_cvtpd_ps (result));
    left = _mm_cvtsd_f64 (rounded);
    right = _mm_cvtsd_f64 (_mm_unpackhi_pd (rounded, rounded));
}
