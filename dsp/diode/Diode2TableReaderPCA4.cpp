/*
 * Reads a two-axis curve: one axis is the input sample, the other is the previous output. Each
 * grid value is rebuilt as four planes weighted by per-rate basis values plus a per-rate mean,
 * then blended bilinearly. setRange and setTables must come before lookup. update turns the sample
 * rate into the column of weights that lookup and currentWeights read. lookup writes its result
 * into the previous-value slot it was given, so successive calls feed back through it; clearState
 * zeroes both channels' slots.
 */
#include "dsp/diode/Diode2TableReaderPCA4.h"

#include "dsp/diode/DiodeReaderRate.h"

#include <cmath>
#include <xmmintrin.h>

namespace
{
// One axis's pair of neighbouring grid points and the blend between them.
struct AxisPosition
{
    int index;
    int next;
    // Weight of next; 0 whenever index and next coincide.
    double fraction;
};

// Grid position along one axis. Compared before converting to int, so positions beyond the int
// range and NaN never reach the conversion: beyond either end, and for NaN, the edge point is
// held with a zero fraction.
AxisPosition axisPosition (double position, int last) noexcept
{
    // Example with last = 9: position 3.25 gives {3, 4, 0.25}, position 9.7 gives {9, 9, 0}, and
    // position -0.5 gives {0, 0, 0}.
    const double whole = std::floor (position);
    // A position exactly on the last point also lands here, which avoids reading point last + 1.
    if (whole >= (double)last)
        return {last, last, 0.0};
    if (!(whole >= 0.0)) // below the grid, or not a number
        return {0, 0, 0.0};

    const int i = (int)whole;
    return {i, i + 1, position - (double)i};
}
} // namespace

Diode2TableReaderPCA4::Diode2TableReaderPCA4()
{
    Diode2TableReaderPCA4::clearState();
    Diode2TableReaderPCA4::initialise();
}

Diode2TableReaderPCA4::~Diode2TableReaderPCA4()
{
    planes_ = nullptr;
    basis_ = nullptr;
    mean_ = nullptr;
}

void Diode2TableReaderPCA4::clearState()
{
    previousLeft_ = 0.0;
    previousRight_ = 0.0;
}

void Diode2TableReaderPCA4::setRange (float inputMinimum, float inputMaximum, int nx, float stateMinimum,
                                      float stateMaximum, int ny)
{
    jassert (nx >= 2 && ny >= 2 && inputMaximum > inputMinimum && stateMaximum > stateMinimum);
    nx_ = nx;
    ny_ = ny;
    planeSize_ = nx * ny;
    lastX_ = nx - 1;
    lastY_ = ny - 1;
    inputMinimum_ = inputMinimum;
    inputMaximum_ = inputMaximum;
    stateMinimum_ = stateMinimum;
    stateMaximum_ = stateMaximum;
    inputRange_ = inputMaximum - inputMinimum;
    // The offset is minus the minimum, so an input at the minimum maps to grid position 0.
    inputOffset_ = 0.0f - inputMinimum;
    // For example, nx = 65 over -2 to 2 gives a scale of 16, so input 0 sits at position 32.
    inputScale_ = (float)(nx - 1) / inputRange_;
    stateRange_ = stateMaximum - stateMinimum;
    stateOffset_ = 0.0f - stateMinimum;
    stateScale_ = (float)(ny - 1) / stateRange_;
}

void Diode2TableReaderPCA4::setTables (const float* planes, const float* basis, const float* mean)
{
    planes_ = planes;
    basis_ = basis;
    mean_ = mean;
}

void Diode2TableReaderPCA4::update()
{
    const float newRate = diodeReaderRate (factorIndex_.load (std::memory_order_relaxed), sampleRate_);
    // Same rate as last time: the weight column stays as it is.
    if (newRate == rate_)
        return;

    // The tables hold weights for eight rates; any other rate keeps the last weights seen.
    const float kiloHertz = newRate / 1000.0f;
    // The range test keeps negative, huge and NaN rates away from the int conversion; they give -1
    // and so no index.
    const int whole = kiloHertz >= 0.0f && kiloHertz < 2147483648.0f ? (int)kiloHertz : -1;
    int index = -1;
    switch (whole)
    {
        // Only the whole-kilohertz part counts: 44100 Hz gives 44 and index 0, and 88200 Hz gives
        // 88 and index 2.
        case 44:
            index = 0;
            break;
        case 48:
            index = 1;
            break;
        case 88:
            index = 2;
            break;
        case 96:
            index = 3;
            break;
        case 176:
            index = 4;
            break;
        case 192:
            index = 5;
            break;
        case 352:
            index = 6;
            break;
        case 384:
            index = 7;
            break;
        default:
            break;
    }
    if (index >= 0)
        rateIndex_.store (index, std::memory_order_relaxed);

    // The rate is recorded even when it matched no index, so the same rate is not mapped again.
    rate_ = newRate;
}

void Diode2TableReaderPCA4::lookup (double& sample, double& previous) const noexcept
{
    jassert (planes_ != nullptr && basis_ != nullptr && mean_ != nullptr);
    // The first axis is the current input and the second is the previous output, each clamped by
    // axisPosition.
    const AxisPosition u = axisPosition (((double)inputOffset_ + sample) * (double)inputScale_, lastX_);
    const AxisPosition v = axisPosition (((double)stateOffset_ + previous) * (double)stateScale_, lastY_);

    // basis_ holds four rows of numRateIndices weights, and r selects the column within each row.
    const int r = rateIndex_.load (std::memory_order_relaxed);
    const float w0 = basis_[r];
    const float w1 = basis_[r + numRateIndices];
    const float w2 = basis_[r + 2 * numRateIndices];
    const float w3 = basis_[r + 3 * numRateIndices];
    const float m = mean_[r];

    // The grid value at one corner, in single precision and in this order.
    const auto grid = [&] (int i, int j)
    {
        // Within a plane, points are stored by input index, then state index; plane k starts at k
        // * planeSize_.
        const int at = i * ny_ + j;
        // Float sums in this order; reordering them changes the rounding.
        return (((w1 * planes_[planeSize_ + at]) + (w0 * planes_[at])) +
                (w2 * planes_[2 * planeSize_ + at])) +
               (w3 * planes_[3 * planeSize_ + at]) + m;
    };

    const double fu = u.fraction;
    const double fv = v.fraction;
    // Bilinear blend in double. At a clamped edge the fraction is 0, so the duplicated corner adds
    // nothing.
    const double result = (double)grid (u.index, v.index) * (1.0 - fu) * (1.0 - fv) +
                          (double)grid (u.next, v.index) * fu * (1.0 - fv) +
                          (double)grid (u.index, v.next) * (1.0 - fu) * fv +
                          (double)grid (u.next, v.next) * fu * fv;

    sample = result;
    // The next call on this channel reads this result on its state axis.
    previous = result;
}

// Broadcasts the same four weights and mean that lookup reads for the current rate index, one
// value per SSE register.
Diode2TableReaderPCA4::Weights Diode2TableReaderPCA4::currentWeights() const noexcept
{
    const int r = rateIndex_.load (std::memory_order_relaxed);
    return {_mm_set1_ps (basis_[r]), _mm_set1_ps (basis_[r + numRateIndices]),
            _mm_set1_ps (basis_[r + 2 * numRateIndices]), _mm_set1_ps (basis_[r + 3 * numRateIndices]),
            _mm_set1_ps (mean_[r])};
}
