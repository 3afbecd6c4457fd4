#pragma once

// The linear part of the oversampler, shared by the clipping stages' OversamplingBase2 and the
// dry path's OversamplingAlignment so that both paths delay and band-limit identically.
// One 14th-order low-pass per factor serves interpolation and decimation alike.
namespace oversampling
{
constexpr int order = 14;
constexpr int numCoefficients = order + 1;
constexpr int maxFactorIndex = 3;
constexpr int maxSubSamples = 1 << maxFactorIndex;

inline int numSubSamples (int factorIndex) noexcept
{
    return factorIndex >= 1 && factorIndex <= maxFactorIndex ? 1 << factorIndex : 1;
}

// One filter's memory: x[n-1]..x[n-14] and y[n-1]..y[n-14].
struct History
{
    double x[order]{};
    double y[order]{};
};

// Loads the set of factor index 1 (2x), 2 (4x) or 3 (8x); any other index loads zeros.
void loadCoefficients (int factorIndex, double* b, double* a) noexcept;

// The coefficients and the four filter memories of a stereo oversampler: interpolation and
// decimation, left and right.
struct FilterBank
{
    double b[numCoefficients]{};
    double a[numCoefficients]{};
    History interpolationLeft;
    History decimationLeft;
    History interpolationRight;
    History decimationRight;

    void clearHistories() noexcept
    {
        interpolationLeft = {};
        decimationLeft = {};
        interpolationRight = {};
        decimationRight = {};
    }
};

// The highest factor index the base rate allows for a requested index.
inline int capFactorIndex (int requestedIndex, float rate) noexcept
{
    if (rate >= 68100.0f && rate < 136200.0f)
        return requestedIndex > 2 ? 2 : requestedIndex;
    if (rate >= 136200.0f && rate < 272400.0f)
        return requestedIndex > 1 ? 1 : requestedIndex;
    if (rate >= 272400.0f)
        return requestedIndex > 0 ? 0 : requestedIndex;
    return requestedIndex;
}

// One step of the direct-form filter on one sub-sample, in place. The numerator is symmetric,
// so the mirrored input pairs are summed before multiplying and only b0..b7 are read.
// The order of every sum is fixed: outputs must be reproducible to the bit.
inline void filterStep (double& sample, const double* b, const double* a, History& h) noexcept
{
    const double x = sample;
    double acc = (x + h.x[13]) * b[0];
    for (int k = 1; k < 7; ++k)
        acc += (h.x[k - 1] + h.x[13 - k]) * b[k];
    acc += h.x[6] * b[7];

    for (int k = 1; k <= order; ++k)
        acc -= a[k] * h.y[k - 1];

    // Adding first and then removing the offset turns values far below audibility into exact
    // zeros, so the recursion never runs on denormals.
    const double y = (acc + 1e-20) - 1e-20;

    for (int k = order - 1; k > 0; --k)
    {
        h.x[k] = h.x[k - 1];
        h.y[k] = h.y[k - 1];
    }
    h.x[0] = x;
    h.y[0] = y;

    sample = y;
}
} // namespace oversampling
