#include "dsp/filters/FxSZBase.h"

#include "dsp/framework/RampLength.h"

#include <algorithm>
#include <cmath>

double factorial (int n)
{
    return n <= 0 ? 1.0 : factorial (n - 1) * (double)n;
}

double bilinearCoefficient (const double* coefficients, int order, int k, double sampleRate)
{
    const double K = sampleRate + sampleRate;
    double result = 0.0;

    for (int i = 0; i <= order; ++i)
    {
        // Coefficient of z^-k in (1 - z^-1)^i (1 + z^-1)^(order - i); every term is an exact integer.
        double s = 0.0;
        for (int j = std::max (0, i + k - order); j <= std::min (i, k); ++j)
        {
            const double term =
                (factorial (i) * factorial (order - i)) /
                (((factorial (i - j) * factorial (j)) * factorial (k - j)) * factorial (order - i - k + j));
            s += (j % 2 == 0) ? term : -term;
        }

        const double power = i == 2 ? K * K : std::pow (K, (double)i);
        result += (power * coefficients[i]) * s;
    }

    return result;
}

template <int Order>
AnalogPrototypeFilter<Order>::AnalogPrototypeFilter()
{
    sampleRate_ = 44100.0f;
    rampLength_ = 2048;
    rampStep_ = 1.0 / 2048.0;
    AnalogPrototypeFilter::clearState();
    AnalogPrototypeFilter::initialise();
}

template <int Order>
void AnalogPrototypeFilter<Order>::setSampleRate (float sampleRate)
{
    sampleRate_ = sampleRate;
    transformRate_.store (sampleRate, std::memory_order_relaxed);
    rampLength_ = rampLengthForSampleRate (sampleRate);
    rampStep_ = 1.0 / (double)rampLength_;
}

template <int Order>
void AnalogPrototypeFilter<Order>::clearState()
{
    left_ = {};
    right_ = {};
}

template <int Order>
void AnalogPrototypeFilter<Order>::initialise()
{
    pendingTargets_.discard();

    // Re-arm the jump. A set being written right now becomes the jump: its writer
    // overlapped this call, so it may count as the first prototype after it.
    int state = jumpState_.load (std::memory_order_relaxed);
    while (state != jumpBeingWritten &&
           !jumpState_.compare_exchange_weak (state, jumpArmed, std::memory_order_release,
                                              std::memory_order_relaxed))
    {
    }

    rampCounter_ = 0;
    rawA0_.store (1.0, std::memory_order_relaxed);
    target_ = {};
    current_ = {};
    step_ = {};
}

template <int Order>
void AnalogPrototypeFilter<Order>::setAnalogCoefficients (const double* denominator, const double* numerator)
{
    const double fs = (double)transformRate_.load (std::memory_order_relaxed);

    const double a0 = bilinearCoefficient (denominator, Order, 0, fs);
    rawA0_.store (a0, std::memory_order_relaxed);

    Coefficients next;
    for (int k = 1; k <= Order; ++k)
        next.a[(size_t)k - 1] = bilinearCoefficient (denominator, Order, k, fs) / a0;
    for (int k = 0; k <= Order; ++k)
        next.b[(size_t)k] = bilinearCoefficient (numerator, Order, k, fs) / a0;

    // The first set after initialise is loaded at once; it goes out before the targets,
    // so a process call that sees these targets also sees the jump.
    int expected = jumpArmed;
    if (jumpState_.compare_exchange_strong (expected, jumpBeingWritten, std::memory_order_acquire,
                                            std::memory_order_relaxed))
    {
        jumpTargets_ = next;
        jumpState_.store (jumpReady, std::memory_order_release);
    }

    pendingTargets_.publish (next);
}

template <int Order>
void AnalogPrototypeFilter<Order>::takePendingTargets() noexcept
{
    Coefficients incoming;
    const bool pending = pendingTargets_.take (incoming);

    int jump = jumpState_.load (std::memory_order_acquire);
    if (jump == jumpReady)
    {
        target_ = jumpTargets_;
        current_ = jumpTargets_;
        jumpState_.store (noJump, std::memory_order_relaxed);
    }
    else if (pending && jump == jumpArmed &&
             jumpState_.compare_exchange_strong (jump, noJump, std::memory_order_relaxed))
    {
        // Targets whose writer started before initialise armed the jump: still the first
        // prototype since then, so they load at once instead of ramping up from zero.
        current_ = incoming;
    }

    if (!pending)
        return;

    target_ = incoming;
    for (int k = 0; k < Order; ++k)
        step_.a[(size_t)k] = (target_.a[(size_t)k] - current_.a[(size_t)k]) * rampStep_;
    for (int k = 0; k <= Order; ++k)
        step_.b[(size_t)k] = (target_.b[(size_t)k] - current_.b[(size_t)k]) * rampStep_;
    rampCounter_ = 0;
}

template <int Order>
void AnalogPrototypeFilter<Order>::advanceRamp() noexcept
{
    if (rampCounter_ >= rampLength_)
        return;

    ++rampCounter_;
    for (int k = 0; k < Order; ++k)
        current_.a[(size_t)k] += step_.a[(size_t)k];
    for (int k = 0; k <= Order; ++k)
        current_.b[(size_t)k] += step_.b[(size_t)k];

    // Land exactly on the targets, whatever the accumulated rounding.
    if (rampCounter_ == rampLength_)
        current_ = target_;
}

template <int Order>
double AnalogPrototypeFilter<Order>::filterSample (double x, History& history) noexcept
{
    // Direct form I, feed-forward terms from the oldest input to the newest, then the
    // feedback terms from the oldest output to the newest.
    double acc = current_.b[Order] * history.x[Order - 1];
    for (int k = Order - 1; k >= 1; --k)
        acc += current_.b[(size_t)k] * history.x[(size_t)k - 1];
    acc += current_.b[0] * x;
    for (int k = Order; k >= 1; --k)
        acc -= current_.a[(size_t)k - 1] * history.y[(size_t)k - 1];

    // Flushes tiny results to exactly zero so the recursion never turns denormal.
    const double y = (acc - 1e-20) + 1e-20;

    for (int k = Order - 1; k >= 1; --k)
    {
        history.x[(size_t)k] = history.x[(size_t)k - 1];
        history.y[(size_t)k] = history.y[(size_t)k - 1];
    }
    history.x[0] = x;
    history.y[0] = y;
    return y;
}

template <int Order>
void AnalogPrototypeFilter<Order>::processStereo (float* left, float* right, int numSamples)
{
    takePendingTargets();
    for (int i = 0; i < numSamples; ++i)
    {
        advanceRamp();
        left[i] = (float)filterSample ((double)left[i], left_);
        right[i] = (float)filterSample ((double)right[i], right_);
    }
}

template <int Order>
void AnalogPrototypeFilter<Order>::processMono (float* samples, int numSamples)
{
    takePendingTargets();
    for (int i = 0; i < numSamples; ++i)
    {
        advanceRamp();
        samples[i] = (float)filterSample ((double)samples[i], left_);
    }
}

template class AnalogPrototypeFilter<1>;
template class AnalogPrototypeFilter<2>;
template class AnalogPrototypeFilter<3>;
template class AnalogPrototypeFilter<4>;
