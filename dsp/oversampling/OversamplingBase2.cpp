#include "dsp/oversampling/OversamplingBase2.h"

void OversamplingBase2::updateRate()
{
    int requested = requestedIndex_.load (std::memory_order_relaxed);
    const int capped = oversampling::capFactorIndex (requested, baseRate_);

    // Write the cap back only over the request it was computed from: a newer request from the
    // parameter thread wins and is capped at the next update.
    if (capped != requested)
        requestedIndex_.compare_exchange_strong (requested, capped, std::memory_order_relaxed);
}

void OversamplingBase2::updateFilters()
{
    const int index = requestedIndex_.load (std::memory_order_relaxed);
    oversampling::loadCoefficients (index, filters_.b, filters_.a);
    activeIndex_ = index;
    enabled_ = index != 0;
    clearHistories();
}
