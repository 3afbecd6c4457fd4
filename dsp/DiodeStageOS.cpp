#include "dsp/DiodeStageOS.h"

#include <algorithm>

namespace
{
// Sub-samples per base-rate sample; an index without a filter set runs like 1x.
int subSamplesOf (int factorIndex) noexcept
{
    return factorIndex >= 1 && factorIndex <= oversampling::maxFactorIndex ? 1 << factorIndex : 1;
}
} // namespace

template <class Reader>
void DiodeStageOS<Reader>::setSampleRate (float sampleRate)
{
    sampleRate_ = sampleRate;
    reader_.setSampleRate (sampleRate);
    setBaseRate (sampleRate);
}

template <class Reader>
void DiodeStageOS<Reader>::clearState()
{
    reader_.clearState();
    clearHistories();
}

template <class Reader>
void DiodeStageOS<Reader>::initialise()
{
    reader_.initialise();
}

template <class Reader>
void DiodeStageOS<Reader>::update()
{
    reader_.update();
}

template <class Reader>
void DiodeStageOS<Reader>::reloadFilters()
{
    updateRate();
    reader_.setFactorIndex (getRequestedIndex());
    OversamplingBase2::updateFilters();
    DiodeStageOS::clearState();
    reader_.update();
}

template <class Reader>
void DiodeStageOS<Reader>::updateFilters()
{
    reloadFilters();
}

template <class Reader>
void DiodeStageOS<Reader>::prepareOversampling()
{
    reader_.initialise();
    reloadFilters();
}

template <class Reader>
void DiodeStageOS<Reader>::processStereo (float* left, float* right, int numSamples)
{
    const int n = subSamplesOf (getActiveIndex());
    const double gain = (double) n;
    const bool enabled = isEnabled();
    double subLeft[oversampling::maxSubSamples];
    double subRight[oversampling::maxSubSamples];

    for (int i = 0; i < numSamples; ++i)
    {
        subLeft[0] = (double) left[i] * gain;
        subRight[0] = (double) right[i] * gain;
        for (int j = 1; j < n; ++j)
        {
            subLeft[j] = 0.0;
            subRight[j] = 0.0;
        }

        if (enabled)
            for (int j = 0; j < n; ++j)
                interpolateStereo (subLeft[j], subRight[j]);

        for (int j = 0; j < n; ++j)
            limiter_.processSampleStereo (subLeft[j], subRight[j]);

        // In order: a reader with memory reads each sub-sample against the one before.
        for (int j = 0; j < n; ++j)
            reader_.processSampleStereo (subLeft[j], subRight[j]);

        if (enabled)
            for (int j = 0; j < n; ++j)
                decimateStereo (subLeft[j], subRight[j]);

        left[i] = (float) subLeft[0];
        right[i] = (float) subRight[0];
    }
}

template <class Reader>
void DiodeStageOS<Reader>::processMono (float* samples, int numSamples)
{
    const int n = subSamplesOf (getActiveIndex());
    const double gain = (double) n;
    double sub[oversampling::maxSubSamples];

    for (int i = 0; i < numSamples; ++i)
    {
        sub[0] = (double) samples[i] * gain;
        for (int j = 1; j < n; ++j)
            sub[j] = 0.0;

        for (int j = 0; j < n; ++j)
            interpolateMono (sub[j]);
        for (int j = 0; j < n; ++j)
            limiter_.processSampleMono (sub[j]);
        for (int j = 0; j < n; ++j)
            reader_.processSampleMono (sub[j]);
        for (int j = 0; j < n; ++j)
            decimateMono (sub[j]);

        samples[i] = (float) sub[0];
    }
}

template class DiodeStageOS<Diode1TableReader>;
template class DiodeStageOS<Diode2TableReaderPCA4>;

Diode1StageOS::Diode1StageOS (const DiodeTables::Curve& curve)
{
    if (curve.values != nullptr && curve.count == (std::size_t) numEntries_)
    {
        tableReady_ = true;
        table_ = std::make_unique<float[]> ((size_t) numEntries_);
        std::copy (curve.values, curve.values + numEntries_, table_.get());
        reader_.setRange (inputMinimum_, inputMaximum_, numEntries_);
        reader_.setTable (table_.get());
    }

    Diode1StageOS::clearState();
    Diode1StageOS::initialise();
}

Diode2StageOS::Diode2StageOS (const DiodeTables::Grid& grid)
{
    if (grid.planes != nullptr && grid.planeCount == (std::size_t) DiodeTables::planeFloats && grid.basis != nullptr
        && grid.basisCount == (std::size_t) DiodeTables::basisFloats && grid.mean != nullptr)
    {
        tableReady_ = true;
        planes_ = std::make_unique<float[]> ((size_t) DiodeTables::planeFloats);
        basis_ = std::make_unique<float[]> ((size_t) DiodeTables::basisFloats);
        mean_ = std::make_unique<float[]> ((size_t) DiodeTables::meanFloats);
        std::copy_n (grid.planes, DiodeTables::planeFloats, planes_.get());
        std::copy_n (grid.basis, DiodeTables::basisFloats, basis_.get());
        std::copy_n (grid.mean, DiodeTables::meanFloats, mean_.get());
        reader_.setRange (inputMinimum_, inputMaximum_, nx_, stateMinimum_, stateMaximum_, ny_);
        reader_.setTables (planes_.get(), basis_.get(), mean_.get());
    }

    Diode2StageOS::clearState();
    Diode2StageOS::initialise();
}
