#pragma once

#include "dsp/DspBase.h"

#include <atomic>

// Reads a memoryless diode transfer curve y = f(x) with four-point Lagrange interpolation.
// The curve belongs to the clipping stage; the reader only points at it.
class Diode1TableReader : public ModuleBase
{
public:
    Diode1TableReader();
    ~Diode1TableReader() override { table_ = nullptr; }

    void clearState() override {}
    void initialise() override {}
    void update() override;
    void processSampleStereo (double& left, double& right) override
    {
        lookup (left);
        lookup (right);
    }
    void processSampleMono (double& sample) override { lookup (sample); }

    // Geometry of the table: entries evenly spaced from minimum to maximum (at least 2 entries).
    void setRange (float minimum, float maximum, int entries);
    void setTable (const float* table) { table_ = table; }
    void setFactorIndex (int index) { factorIndex_.store (index, std::memory_order_relaxed); }

    // Replaces the sample by the curve's value at that input. Inputs outside the table, however
    // far, and inputs that are not numbers read the end entries.
    void lookup (double& sample) const noexcept;

    // lookup on two samples at once: both lanes of one SSE2 register run lookup's operations
    // while both read the interior of the table; otherwise each takes lookup itself.
    void lookupPair (double& left, double& right) const noexcept;

    int getFactorIndex() const { return factorIndex_.load (std::memory_order_relaxed); }
    float getRate() const { return rate_; }

private:
    int numEntries_ = 0;
    int lastIndex_ = -1;
    float inputMinimum_ = 0.0f;
    float inputMaximum_ = 0.0f;
    float inputRange_ = 0.0f;
    float offset_ = 0.0f;
    float scale_ = 0.0f;
    std::atomic<int> factorIndex_{0};
    float rate_ = -1.0f;
    const float* table_ = nullptr;
};
