#pragma once

#include "dsp/oversampling/OversamplingFilter.h"

#include <atomic>

// The oversampler of a clipping stage: the requested and the active factor index, the cap of
// the factor by the base rate, and the interpolation and decimation filters of both channels.
// The clipping stage drives the filter steps one sub-sample at a time around its nonlinearity.
class OversamplingBase2
{
public:
    OversamplingBase2() = default;
    virtual ~OversamplingBase2() = default;

    OversamplingBase2 (const OversamplingBase2&) = delete;
    OversamplingBase2& operator= (const OversamplingBase2&) = delete;

    virtual void reset() { clearHistories(); }
    virtual void clearState() { clearHistories(); }
    virtual void initialise() {}

    // May run on the parameter thread while audio runs: only the request is stored, and it
    // takes effect at the next updateRate / updateFilters.
    virtual void setFactorIndex (int index) { requestedIndex_.store (index, std::memory_order_relaxed); }

    // Lowers the request to what the base rate allows. The lowered value is kept, so a later
    // return to a low rate needs a new request to go back up.
    virtual void updateRate();

    // Loads the coefficients of the request, makes it active and starts from silence.
    virtual void updateFilters();

    void setBaseRate (float rate) { baseRate_ = rate; }
    float getBaseRate() const { return baseRate_; }
    int getRequestedIndex() const { return requestedIndex_.load (std::memory_order_relaxed); }
    int getActiveIndex() const { return activeIndex_; }
    bool isEnabled() const { return enabled_; }

    // Zeroes the eight histories without going through a virtual that a stage may override.
    void clearHistories() { filters_.clearHistories(); }

    // The stereo steps filter whether or not the block is enabled (the caller tests the flag);
    // the mono steps leave the sample alone while it is disabled.
    void interpolateStereo (double& left, double& right)
    {
        oversampling::filterStep (left, filters_.b, filters_.a, filters_.interpolationLeft);
        oversampling::filterStep (right, filters_.b, filters_.a, filters_.interpolationRight);
    }

    void interpolateMono (double& sample)
    {
        if (enabled_)
            oversampling::filterStep (sample, filters_.b, filters_.a, filters_.interpolationLeft);
    }

    void decimateStereo (double& left, double& right)
    {
        oversampling::filterStep (left, filters_.b, filters_.a, filters_.decimationLeft);
        oversampling::filterStep (right, filters_.b, filters_.a, filters_.decimationRight);
    }

    void decimateMono (double& sample)
    {
        if (enabled_)
            oversampling::filterStep (sample, filters_.b, filters_.a, filters_.decimationLeft);
    }

protected:
    // The filters themselves, for a stage that runs them a whole block at a time.
    oversampling::FilterBank& filterBank() noexcept { return filters_; }

private:
    std::atomic<int> requestedIndex_{0};
    int activeIndex_ = 0;
    bool enabled_ = false;
    float baseRate_ = 44100.0f;
    oversampling::FilterBank filters_;
};
