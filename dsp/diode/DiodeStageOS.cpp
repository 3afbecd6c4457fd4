/*
 * Implements the oversampled clipping stage for both readers. Setup calls forward to the reader
 * and the oversampling base, and reloadFilters fixes the order of its steps. Each process call
 * builds a Shape over the reader, then shapes each sample once when oversampling is off, or runs
 * the AVX or baseline pipeline. The constructors copy the diode data into the stage before
 * pointing the reader at it.
 */
#include "dsp/diode/DiodeStageOS.h"

#include "dsp/diode/DiodeShapes.h"
#include "dsp/oversampling/OversamplingAvx.h"
#include "dsp/oversampling/OversamplingBaseline.h"
#include "dsp/oversampling/OversamplingKernel.h"

#include <algorithm>
#include <type_traits>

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
    // The reader gets the requested index before its update at the end, so that update derives the
    // rate from it. State is cleared after the filters load, so their histories start at zero. The
    // qualified call runs this class's clearState, not an override.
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
oversampling::kernel::DryBuffers DiodeStageOS<Reader>::takeDryPath() noexcept
{
    // Declines when nothing is offered, when oversampling is off, or when the alignment runs at
    // another index; the offer then stays for the model. A taken offer is cleared, so each offer
    // serves one call.
    if (dryAlignment_ == nullptr || !isEnabled() || dryAlignment_->getActiveIndex() != getActiveIndex())
        return {};
    auto& bank = dryAlignment_->filterBank();
    dryAlignment_ = nullptr;
    return {&bank, dryLeft_, dryRight_};
}

// Per base-rate sample: N sub-samples (sub-sample 0 the input times N, the rest zeros),
// interpolation, the limiter and the reader on every sub-sample in order (a reader with memory
// reads each sub-sample against the one before), decimation, and sub-sample 0 out.
template <class Reader>
void DiodeStageOS<Reader>::processStereo (float* left, float* right, int numSamples)
{
#if TARQUEL_REFERENCE_PATH
    // Installed hooks replace the whole call, and the reader type picks the one-table or the grid
    // hook.
    if (const auto* hooks = referenceHooks.load (std::memory_order_relaxed))
    {
        if constexpr (std::is_same_v<Reader, Diode1TableReader>)
            return hooks->diode1Stereo (*this, left, right, numSamples);
        else
            return hooks->diode2Stereo (*this, left, right, numSamples);
    }
#endif

    // Built once per call. A network shape reads the weights and previous outputs here and writes
    // the previous outputs back when it is destroyed as the call returns.
    Shape shape{reader_};
    const int n = oversampling::numSubSamples (getActiveIndex());
    using namespace oversampling::kernel;

    if (!isEnabled())
    {
        for (int i = 0; i < numSamples; ++i)
        {
            // With oversampling off, each sample is scaled by n and shaped once, with no
            // filtering: with n = 4, an input of 0.25 reaches the limiter as 1.0.
            const Stereo out = shape (frame ((double)left[i] * (double)n, (double)right[i] * (double)n));
            left[i] = (float)oversampling::kernel::left (out);
            right[i] = (float)oversampling::kernel::right (out);
        }
        return;
    }

    const DryBuffers dry = takeDryPath();
    // The AVX pipeline runs only when a dry path was taken and AVX is present; otherwise the
    // baseline runs, with the dry buffers if there are any.
    if (dry.bank != nullptr && oversampling::avx::isAvailable())
        oversampling::avx::processStereo (filterBank(), *dry.bank, n, left, right, dry.left, dry.right,
                                          numSamples, shape);
    else
        oversampling::baseline::processStereo (filterBank(), n, left, right, numSamples, shape, dry);
}

template <class Reader>
void DiodeStageOS<Reader>::processMono (float* samples, int numSamples)
{
#if TARQUEL_REFERENCE_PATH
    if (const auto* hooks = referenceHooks.load (std::memory_order_relaxed))
    {
        if constexpr (std::is_same_v<Reader, Diode1TableReader>)
            return hooks->diode1Mono (*this, samples, numSamples);
        else
            return hooks->diode2Mono (*this, samples, numSamples);
    }
#endif

    Shape shape{reader_};
    const int n = oversampling::numSubSamples (getActiveIndex());
    using namespace oversampling::kernel;

    if (!isEnabled())
    {
        for (int i = 0; i < numSamples; ++i)
            samples[i] = (float)shape (Mono{(double)samples[i] * (double)n}).v;
        return;
    }

    // Mono has only the baseline pipeline, and a matching dry offer is still taken.
    oversampling::baseline::processMono (filterBank(), n, samples, numSamples, shape, takeDryPath());
}

template class DiodeStageOS<Diode1TableReader>;
template class DiodeStageOS<Diode2TableReaderPCA4>;

Diode1StageOS::Diode1StageOS (const DiodeTables::Curve& curve)
{
    // The curve is copied only when it has exactly numEntries_ values; otherwise tableReady_ stays
    // false and the reader gets no table.
    if (curve.values != nullptr && curve.count == (std::size_t)numEntries_)
    {
        tableReady_ = true;
        table_ = std::make_unique<float[]> ((size_t)numEntries_);
        std::copy (curve.values, curve.values + numEntries_, table_.get());
        reader_.setRange (inputMinimum_, inputMaximum_, numEntries_);
        reader_.setTable (table_.get());
    }

    Diode1StageOS::clearState();
    Diode1StageOS::initialise();
}

Diode2StageOS::Diode2StageOS (const DiodeTables::Grid& grid)
{
    // Nothing is copied unless planes and basis have their expected counts and the mean is
    // present.
    if (grid.planes != nullptr && grid.planeCount == (std::size_t)DiodeTables::planeFloats &&
        grid.basis != nullptr && grid.basisCount == (std::size_t)DiodeTables::basisFloats &&
        grid.mean != nullptr)
    {
        tableReady_ = true;
        planes_ = std::make_unique<float[]> ((size_t)DiodeTables::planeFloats);
        basis_ = std::make_unique<float[]> ((size_t)DiodeTables::basisFloats);
        mean_ = std::make_unique<float[]> ((size_t)DiodeTables::meanFloats);
        std::copy_n (grid.planes, DiodeTables::planeFloats, planes_.get());
        std::copy_n (grid.basis, DiodeTables::basisFloats, basis_.get());
        std::copy_n (grid.mean, DiodeTables::meanFloats, mean_.get());
        reader_.setRange (inputMinimum_, inputMaximum_, nx_, stateMinimum_, stateMaximum_, ny_);
        // The reader points at the stage's own copies, which live as long as the stage.
        reader_.setTables (planes_.get(), basis_.get(), mean_.get());
    }

    Diode2StageOS::clearState();
    Diode2StageOS::initialise();
}
