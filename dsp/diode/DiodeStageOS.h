#pragma once

#include "dsp/diode/Diode1TableReader.h"
#include "dsp/diode/Diode2TableReaderPCA4.h"
#include "dsp/framework/DspBase.h"
#include "dsp/framework/ReferenceHooks.h"
#include "dsp/gain/OpampLimiter.h"
#include "dsp/oversampling/OversamplingAlignment.h"
#include "dsp/oversampling/OversamplingBase2.h"
#include "dsp/oversampling/OversamplingKernel.h"
#include "resources/tables/DiodeTables.h"

#include <memory>
#include <type_traits>

// What a pedal model needs of its clipping stage, whichever reader the stage holds.
class DiodeStageOSBase : public FxModuleBase, public OversamplingBase2
{
public:
    // Both bases declare these; each override below serves both.
    void reset() override
    {
        clearState();
        initialise();
    }
    void clearState() override = 0;
    void initialise() override = 0;

    // The factor index takes effect here, from silence: reader initialised, factor capped by
    // the rate, filters loaded, histories and reader state cleared.
    virtual void prepareOversampling() = 0;

    // False when the stage was built without its diode data; its model then leaves audio alone.
    bool isTableReady() const noexcept { return tableReady_; }

    // Offers the model's dry path to the next processStereo or processMono call (same number of
    // samples, audio thread). When the alignment runs at the stage's own factor the call filters
    // the dry buffers in its pipeline, beside the wet ones, and takes the offer; otherwise the
    // offer is left for the model to run the alignment itself.
    void offerDryPath (OversamplingAlignment& alignment, float* left, float* right) noexcept
    {
        dryAlignment_ = &alignment;
        dryLeft_ = left;
        dryRight_ = right;
    }
    bool isDryPathOffered() const noexcept { return dryAlignment_ != nullptr; }
    void withdrawDryPath() noexcept { dryAlignment_ = nullptr; }

protected:
    bool tableReady_ = false;
    OversamplingAlignment* dryAlignment_ = nullptr;
    float* dryLeft_ = nullptr;
    float* dryRight_ = nullptr;
};

// The oversampled clipping stage: per base-rate sample N = 2^k sub-samples (sub-sample 0 the
// input times N, the rest zeros), interpolation, the op-amp limiter and the diode reader on
// every sub-sample, decimation, and sub-sample 0 back out. Double precision throughout.
template <class Reader>
class DiodeStageOS : public DiodeStageOSBase
{
public:
    void setSampleRate (float sampleRate) override;
    void clearState() override;
    void initialise() override;
    void update() override;
    void updateFilters() override;
    void prepareOversampling() override;
    void processStereo (float* left, float* right, int numSamples) override;
    void processMono (float* samples, int numSamples) override;

    const Reader& getReader() const noexcept { return reader_; }

protected:
#if TARQUEL_REFERENCE_PATH
    friend struct ReferencePath;
#endif

    // The limiter and the reader on one sub-sample (DiodeShapes.h).
    using Shape =
        std::conditional_t<std::is_same_v<Reader, Diode1TableReader>, struct CurveShape, struct NetworkShape>;

    void reloadFilters();
    oversampling::kernel::DryBuffers takeDryPath() noexcept;

    Reader reader_;
    OpampLimiter limiter_;
};

extern template class DiodeStageOS<Diode1TableReader>;
extern template class DiodeStageOS<Diode2TableReaderPCA4>;

// Clipping over its own copy of a memoryless curve. A curve of the wrong size leaves the stage
// without a table.
class Diode1StageOS : public DiodeStageOS<Diode1TableReader>
{
public:
    explicit Diode1StageOS (const DiodeTables::Curve& curve);

private:
    float inputMinimum_ = DiodeTables::curveMinimum;
    float inputMaximum_ = DiodeTables::curveMaximum;
    int numEntries_ = DiodeTables::curveEntries;
    std::unique_ptr<float[]> table_;
};

// Clipping through a diode network with memory, over its own copy of the grid tables.
class Diode2StageOS : public DiodeStageOS<Diode2TableReaderPCA4>
{
public:
    explicit Diode2StageOS (const DiodeTables::Grid& grid);

private:
    float inputMinimum_ = DiodeTables::gridInputMinimum;
    float inputMaximum_ = DiodeTables::gridInputMaximum;
    int nx_ = DiodeTables::gridPoints;
    float stateMinimum_ = DiodeTables::gridStateMinimum;
    float stateMaximum_ = DiodeTables::gridStateMaximum;
    int ny_ = DiodeTables::gridPoints;
    std::unique_ptr<float[]> planes_;
    std::unique_ptr<float[]> basis_;
    std::unique_ptr<float[]> mean_;
};
