#pragma once

#include "dsp/framework/DspBase.h"
#include "dsp/framework/ReferenceHooks.h"
#include "dsp/oversampling/OversamplingFilter.h"

#include <atomic>

// The dry path of a pedal model: the same zero-stuffing, interpolation and decimation as the
// oversampled wet path, without the nonlinearity, so dry and wet leave the model with the same
// delay and band limit before they are mixed.
class OversamplingAlignment : public FxModuleBase
{
public:
    OversamplingAlignment() = default;

    void clearState() override;
    void initialise() override;
    // Takes over the request, capped by the sample rate, without clearing the histories. The
    // request itself is kept, so a return to a low rate restores it.
    void update() override;
    void processStereo (float* left, float* right, int numSamples) override;
    void processMono (float* samples, int numSamples) override;

    // May run on the parameter thread while audio runs; takes effect at the next update.
    void setFactorIndex (int index) { requestedIndex_.store (index, std::memory_order_relaxed); }

    int getRequestedIndex() const { return requestedIndex_.load (std::memory_order_relaxed); }
    int getActiveIndex() const { return activeIndex_; }

    // The filters, for a clipping stage that runs this path in its own pipeline.
    oversampling::FilterBank& filterBank() noexcept { return filters_; }

private:
    std::atomic<int> requestedIndex_{0};
    int activeIndex_ = 0;
    oversampling::FilterBank filters_;
};
