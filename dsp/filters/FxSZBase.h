#pragma once

#include "dsp/framework/DspBase.h"
#include "dsp/framework/LatestValueHandover.h"

#include <array>
#include <atomic>
#include <cstdint>

// n! as a double.
double factorial (int n);

// Coefficient of z^-k of the polynomial c0 + c1 s + ... + c(order) s^order after the
// bilinear transform s = K (1 - z^-1) / (1 + z^-1), K = 2 fs, multiplied through by
// (1 + z^-1)^order. No prewarping.
double bilinearCoefficient (const double* coefficients, int order, int k, double sampleRate);

// An analog prototype H(s) run as a digital IIR filter. Stages derive from the order-N
// classes and call setAnalogCoefficients from their update.
class FxSZBase : public FxModuleBase
{
public:
    // Denominator first, then numerator, each order + 1 doubles in ascending powers of s.
    // May be called from any thread, also while the audio thread processes this block.
    virtual void setAnalogCoefficients (const double* denominator, const double* numerator) = 0;
};

// The shared implementation of FxSZBase1 to FxSZBase4.
//
// Threads: setAnalogCoefficients may run on any thread, several at once; everything else
// (processing, clearState, initialise, setSampleRate) belongs to the audio side. New
// targets travel as one whole set through a handover that the next process call takes,
// so a ramp never starts from a half-written set.
template <int Order>
class AnalogPrototypeFilter : public FxSZBase
{
    static_assert (Order >= 1 && Order <= 4, "prototypes of order 1 to 4");

public:
    static constexpr int order = Order;

    AnalogPrototypeFilter();

    void setSampleRate (float sampleRate) override;
    void clearState() override;
    void initialise() override;
    void processStereo (float* left, float* right, int numSamples) override;
    void processMono (float* samples, int numSamples) override;
    void setAnalogCoefficients (const double* denominator, const double* numerator) override;

    // Inspection, for the owner and tests. The current coefficients belong to the audio side.
    double getRawA0() const noexcept { return rawA0_.load (std::memory_order_relaxed); }
    double getCurrentA (int k) const noexcept { return current_.a[(size_t)k - 1]; }
    double getCurrentB (int k) const noexcept { return current_.b[(size_t)k]; }
    int getRampLength() const noexcept { return rampLength_; }
    int getRampCounter() const noexcept { return rampCounter_; }

private:
    // Normalised digital coefficients; a0 = 1 is implied. a[k - 1] holds ak.
    struct Coefficients
    {
        std::array<double, (size_t)Order> a{};
        std::array<double, (size_t)Order + 1> b{};
    };

    // x[n-1]..x[n-N], then y[n-1]..y[n-N], exactly as the recursion produced them.
    struct History
    {
        std::array<double, (size_t)Order> x{};
        std::array<double, (size_t)Order> y{};
    };

    // A jump set waits for the first process call after initialise.
    enum JumpState : int
    {
        noJump = 0,
        jumpArmed,
        jumpBeingWritten,
        jumpReady
    };

    void takePendingTargets() noexcept;
    void advanceRamp() noexcept;
    double filterSample (double x, History& history) noexcept;

    std::atomic<double> rawA0_{1.0};
    Coefficients target_;
    Coefficients current_;
    Coefficients step_;
    History left_;
    History right_;
    std::int16_t rampCounter_ = 0;
    int rampLength_ = 2048;
    double rampStep_ = 1.0 / 2048.0;

    // Written on the audio side, read by setAnalogCoefficients on any thread.
    std::atomic<float> transformRate_{44100.0f};

    LatestValueHandover<Coefficients> pendingTargets_;
    std::atomic<int> jumpState_{jumpArmed};
    Coefficients jumpTargets_;
};

extern template class AnalogPrototypeFilter<1>;
extern template class AnalogPrototypeFilter<2>;
extern template class AnalogPrototypeFilter<3>;
extern template class AnalogPrototypeFilter<4>;

class FxSZBase1 : public AnalogPrototypeFilter<1>
{
};

class FxSZBase2 : public AnalogPrototypeFilter<2>
{
};

class FxSZBase3 : public AnalogPrototypeFilter<3>
{
};

class FxSZBase4 : public AnalogPrototypeFilter<4>
{
};
