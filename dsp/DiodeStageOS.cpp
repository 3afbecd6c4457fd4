/*
 * Implements the oversampled clipping stage for both diode readers and builds its curve and grid
 * variants. Setup calls go to the reader. reloadFilters then applies a new factor in a fixed
 * order: the rate first, then the reader's factor index, then the filters, then cleared histories
 * and state, and last the reader's update. Each base-rate sample becomes N sub-samples. They are
 * interpolated, limited, read through the diode tables and decimated, and sub-sample 0 is
 * returned. The constructors copy diode data only when every size matches. Otherwise tableReady_
 * stays false and the reader keeps a null table.
 */
#include "dsp/DiodeStageOS.h"

#include <algorithm>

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
    // The index goes to the reader before reader_.update, so the rate it derives belongs to the
    // new factor. State is cleared after the filters change, so no old history enters them.
    updateRate();
    reader_.setFactorIndex (getRequestedIndex());
    OversamplingBase2::updateFilters();
    // Qualified, so this class's clearState runs with no virtual dispatch.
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
    // Uses the active factor, not the requested one, so a block runs at the factor whose filters
    // are loaded.
    const int n = oversampling::numSubSamples (getActiveIndex());
    const double gain = (double) n;
    const bool enabled = isEnabled();
    double subLeft[oversampling::maxSubSamples];
    double subRight[oversampling::maxSubSamples];

    for (int i = 0; i < numSamples; ++i)
    {
        // Sub-sample 0 carries the input times N, and the others are zeros. At 4x, an input of
        // 0.25 becomes {1.0, 0, 0, 0}.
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

        // Only sub-sample 0 leaves the stage, and it is narrowed back to float.
        left[i] = (float) subLeft[0];
        right[i] = (float) subRight[0];
    }
}

template <class Reader>
void DiodeStageOS<Reader>::processMono (float* samples, int numSamples)
{
    const int n = oversampling::numSubSamples (getActiveIndex());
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

// These explicit instantiations pair with the header's extern declarations, so the template bodies
// are compiled only in this file.
template class DiodeStageOS<Diode1TableReader>;
template class DiodeStageOS<Diode2TableReaderPCA4>;

Diode1StageOS::Diode1StageOS (diodetables::Curve curve)
{
    // The curve is copied only when it has exactly numEntries_ entries (8193). Otherwise
    // tableReady_ stays false.
    if (curve.values != nullptr && curve.count == numEntries_)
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

Diode2StageOS::Diode2StageOS (diodetables::Grid grid)
{
    // Planes must hold 4 * 513 * 513 = 1,052,676 floats, the basis 4 * 8 = 32, and the mean 8. A
    // null pointer or any other count leaves the stage without tables.
    if (grid.planes != nullptr && grid.planeCount == diodetables::gridPlaneFloats && grid.basis != nullptr
        && grid.basisCount == diodetables::gridBasisFloats && grid.mean != nullptr
        && grid.meanCount == diodetables::gridMeanFloats)
    {
        tableReady_ = true;
        planes_ = std::make_unique<float[]> ((size_t) grid.planeCount);
        basis_ = std::make_unique<float[]> ((size_t) grid.basisCount);
        mean_ = std::make_unique<float[]> ((size_t) grid.meanCount);
        std::copy (grid.planes, grid.planes + grid.planeCount, planes_.get());
        std::copy (grid.basis, grid.basis + grid.basisCount, basis_.get());
        std::copy (grid.mean, grid.mean + grid.meanCount, mean_.get());
        reader_.setRange (inputMinimum_, inputMaximum_, nx_, stateMinimum_, stateMaximum_, ny_);
        reader_.setTables (planes_.get(), basis_.get(), mean_.get());
    }

    Diode2StageOS::clearState();
    Diode2StageOS::initialise();
}
