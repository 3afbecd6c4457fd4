#include "dsp/diode/Diode1TableReader.h"

#include "dsp/diode/DiodeReaderRate.h"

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
