#pragma once

#include "dsp/Diode1TableReader.h"
#include "dsp/Diode2TableReaderPCA4.h"
#include "dsp/DspBase.h"
#include "dsp/OpampLimiter.h"
#include "dsp/OversamplingBase2.h"
#include "dsp/ReferenceHooks.h"
#include "resources/tables/DiodeTables.h"

#include <memory>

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

protected:
    bool tableReady_ = false;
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
    friend struct ReferencePath;

    void reloadFilters();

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
