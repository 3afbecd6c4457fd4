#pragma once

#include "dsp/DspBase.h"

#include <atomic>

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

    // lookup with the four grid corners in the four lanes of one SSE register, each lane doing
    // lookup's single-precision sums in lookup's order; points off the grid take lookup itself.
    void lookupCorners (double& sample, double& previous) const noexcept;

    // lookupCorners on both channels' memories, for the stereo kernels.
    void lookupStereo (double& left, double& right) noexcept
    {
        lookupCorners (left, previousLeft_);
        lookupCorners (right, previousRight_);
    }

    int getFactorIndex() const { return factorIndex_.load (std::memory_order_relaxed); }
    float getRate() const { return rate_; }
    int getRateIndex() const { return rateIndex_.load (std::memory_order_relaxed); }

private:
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
