/*
 * Runs one of five models over the host's audio, crossfading to a newly chosen model and ramping
 * between the dry input and the processed signal when the effect is switched on or off.
 * requestModel only records an index, which the next chunk picks up. prepare and resync rewrite
 * the models inside a ResyncMark, and process counts each block that overlapped one. Host blocks
 * are cut into chunks no longer than the prepared block size, so the scratch buffers always hold a
 * whole chunk.
 */
#include "processor/ModelSwitcher.h"

#include "dsp/framework/RampLength.h"

namespace
{
// Marks the models as being written for the lifetime of a prepare or resync.
struct ResyncMark
{
    // Adds 1 on entry and 1 on exit; process treats an odd count, or one that changed during a
    // block, as a rewrite overlapping that block.
    explicit ResyncMark (std::atomic<unsigned int>& sequenceIn) noexcept
        : sequence (sequenceIn)
    {
        sequence.fetch_add (1);
    }
    ~ResyncMark() { sequence.fetch_add (1); }

    std::atomic<unsigned int>& sequence;
};
} // namespace

ModuleModel* ModelSwitcher::getModel (int index) noexcept
{
    // Any other index, including the -1 that means no request, gives nullptr; the loops over
    // numModels dereference the result unchecked and rely on every index below numModels having a
    // case.
    switch (index)
    {
        case 0:
            return &distortion3Model_;
        case 1:
            return &ds1Model_;
        case 2:
            return &superLeadModel_;
        case 3:
            return &crunchBoxModel_;
        case 4:
            return &ratModel_;
        default:
            return nullptr;
    }
}

// Compared in the host's double rate, as the processor always has.
int ModelSwitcher::rampLengthForSampleRate (double sampleRate) noexcept
{
    return ::rampLengthForSampleRate (sampleRate);
}

void ModelSwitcher::growScratchBuffers (int numSamples)
{
    // Memory is replaced only when a longer block is needed, and the old contents are not kept;
    // the first numSamples of each buffer are zeroed on every call.
    if (numSamples > allocatedBlockSize_)
    {
        allocatedBlockSize_ = numSamples;
        for (auto* buffer : {&pendingInputL_, &pendingInputR_, &dryBufferL_, &dryBufferR_})
        {
            buffer->free();
            buffer->malloc ((size_t)numSamples);
        }
    }

    for (auto* buffer : {&pendingInputL_, &pendingInputR_, &dryBufferL_, &dryBufferR_})
        juce::FloatVectorOperations::clear (buffer->get(), numSamples);
}

void ModelSwitcher::prepare (double sampleRate, int blockSize)
{
    const ResyncMark mark (resyncSequence_);
    const auto n = juce::jmax (1, blockSize);
    blockSize_ = n;

    // The scratch buffers are cleared only when they grow, and each model's setBlockSize is told
    // whether they grew.
    const auto grew = n > allocatedBlockSize_;
    if (grew)
        growScratchBuffers (n);

    rampLength_ = rampLengthForSampleRate (sampleRate);
    bypassRampCounter_ = rampLength_;
    rampLengthInverse_ = 1.0f / (float)rampLength_;

    for (int m = 0; m < numModels; ++m)
        getModel (m)->setSampleRate ((float)sampleRate);

    for (int m = 0; m < numModels; ++m)
        getModel (m)->setBlockSize (n, grew);
}

void ModelSwitcher::resync (const Settings& settings, bool allModels)
{
    const ResyncMark mark (resyncSequence_);
    bypassRampCounter_ = rampLength_;
    isOn_ = settings.on;
    bypassRampStep_ = 0.0f;
    // The gain starts at its target, so a resync switches on or off at once, without a ramp.
    bypassTarget_ = bypassGain_ = settings.on ? 1.0f : 0.0f;

    isCrossfading_ = false;
    crossfadeGain_ = 0.0f;
    crossfadeStep_ = 0.0f;
    // Any pending request is dropped, and the settings' model becomes both active and pending, so
    // no crossfade follows.
    requestedModel_.store (-1, std::memory_order_relaxed);

    const auto k = settings.modelIndex;
    pendingModel_.store (k, std::memory_order_relaxed);
    activeModel_.store (k, std::memory_order_relaxed);

    const auto load = [&settings] (ModuleModel& model)
    {
        model.reset();
        // Each model's own OnBypass is held at 1; switching on and off happens in this class's
        // dry/wet ramp.
        model.setParameter (ModelParameter::OnBypass, 1.0f);
        for (int index = ModelParameter::InputVolume; index < ModelParameter::count; ++index)
            model.setParameter (index, settings.values[(size_t)index]);
        model.applyAllParameters();
    };

    if (allModels)
    {
        for (int m = 0; m < numModels; ++m)
            load (*getModel (m));
    }
    else if (auto* model = getModel (k))
    {
        load (*model);
    }

    oversamplingIndex_.store (settings.oversamplingIndex, std::memory_order_relaxed);
}

void ModelSwitcher::setParameter (int modelParameter, float value)
{
    for (int m = 0; m < numModels; ++m)
        getModel (m)->setParameter (modelParameter, value);
}

void ModelSwitcher::updateParameter (int modelParameter)
{
    // Only the pending model, which is the playing one when no fade runs, applies a change at
    // once; the others hold the value from setParameter until a switch calls applyAllParameters.
    if (auto* model = getModel (pendingModel_.load (std::memory_order_relaxed)))
        model->updateParameter (modelParameter);
}

void ModelSwitcher::requestModel (int index) noexcept
{
    requestedModel_.store (index, std::memory_order_release);
}

void ModelSwitcher::setOversampling (int index)
{
    if (oversamplingIndex_.exchange (index, std::memory_order_relaxed) != index)
        updateParameter (ModelParameter::Oversampling);
}

void ModelSwitcher::startRequestedModelSwitch() noexcept
{
    // The exchange consumes the request, so each starts at most one switch; a request for the
    // pending model, or for an index with no model, is dropped.
    const auto k = requestedModel_.exchange (-1, std::memory_order_acquire);
    if (k < 0 || k == pendingModel_.load (std::memory_order_relaxed))
        return;

    auto* model = getModel (k);
    if (model == nullptr)
        return;

    // The gain falls from 1 by 1/rampLength_ per sample; a request during a fade restarts it from
    // the still-active model to the new one.
    crossfadeStep_ = -rampLengthInverse_;
    pendingModel_.store (k, std::memory_order_relaxed);
    crossfadeGain_ = 1.0f;
    model->reset();
    model->applyAllParameters();
    isCrossfading_ = true;
}

void ModelSwitcher::process (juce::AudioBuffer<float>& buffer, int numIns, int numOuts, bool on) noexcept
{
    // Read before the chunks and compared after them: an odd value at the start, or any change by
    // the end, means prepare or resync ran during this block.
    const auto sequence = resyncSequence_.load();

    // The view over a part of the host's buffer keeps its channel pointers inside itself.
    const auto n = buffer.getNumSamples();
    const auto chunk = blockSize_;
    if (n <= chunk)
    {
        processChunk (buffer, numIns, numOuts, on);
    }
    else
    {
        // With blockSize_ 512, a block of 1300 samples runs as chunks of 512, 512 and 276.
        for (int offset = 0; offset < n; offset += chunk)
        {
            juce::AudioBuffer<float> part (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), offset,
                                           juce::jmin (chunk, n - offset));
            processChunk (part, numIns, numOuts, on);
        }
    }

    if ((sequence & 1u) != 0 || resyncSequence_.load() != sequence)
        overlappingBlocks_.fetch_add (1, std::memory_order_relaxed);
}

void ModelSwitcher::processChunk (juce::AudioBuffer<float>& buffer, int numIns, int numOuts, bool on) noexcept
{
    const auto n = buffer.getNumSamples();
    const auto stereoIn = numIns > 1;
    const auto stereoOut = numOuts > 1;

    startRequestedModelSwitch();

    auto* left = buffer.getWritePointer (0);
    float* right = (stereoIn || stereoOut) ? buffer.getWritePointer (1) : nullptr;

    if (!stereoIn && stereoOut)
        juce::FloatVectorOperations::copy (right, left, n);

    isOn_ = on;

    // Fully bypassed: the models are not run, mono input is copied to every output, and a running
    // crossfade ends at once on the incoming model.
    if (!isOn_ && bypassGain_ < 1e-15f)
    {
        if (numIns == 1)
            for (int channel = 1; channel < numOuts; ++channel)
                buffer.copyFrom (channel, 0, left, n);

        if (isCrossfading_)
        {
            crossfadeGain_ = 0.0f;
            isCrossfading_ = false;
            activeModel_.store (pendingModel_.load (std::memory_order_relaxed), std::memory_order_relaxed);
        }
        return;
    }

    // The dry input is saved for the bypass mix below, before the active model overwrites the
    // buffer in place.
    juce::FloatVectorOperations::copy (dryBufferL_.get(), left, n);
    if (right != nullptr)
        juce::FloatVectorOperations::copy (dryBufferR_.get(), right, n);

    const auto fading = isCrossfading_;
    const auto incoming = pendingModel_.load (std::memory_order_relaxed);

    if (fading)
    {
        juce::FloatVectorOperations::copy (pendingInputL_.get(), left, n);
        if (stereoIn)
            juce::FloatVectorOperations::copy (pendingInputR_.get(), right, n);
    }

    if (auto* model = getModel (activeModel_.load (std::memory_order_relaxed)))
    {
        if (stereoIn)
            model->processStereo (left, right, n);
        else
            model->processMono (left, n);
    }

    if (fading)
    {
        if (auto* model = getModel (incoming))
        {
            if (stereoIn)
                model->processStereo (pendingInputL_.get(), pendingInputR_.get(), n);
            else
                model->processMono (pendingInputL_.get(), n);
        }

        // With rampLength_ 64 the gain drops by 1/64 per sample and reaches about zero after 64
        // samples; the fade can span chunks and blocks, and the sample where it ends makes the
        // incoming model active.
        for (int i = 0; i < n; ++i)
        {
            if (crossfadeGain_ > 1e-15f)
                crossfadeGain_ += crossfadeStep_;

            if (crossfadeGain_ <= 1e-15f)
            {
                crossfadeGain_ = 0.0f;
                if (isCrossfading_)
                {
                    isCrossfading_ = false;
                    activeModel_.store (incoming, std::memory_order_relaxed);
                }
            }

            const auto g = crossfadeGain_;
            left[i] = (1.0f - g) * pendingInputL_[i] + g * left[i];
            if (stereoIn)
                right[i] = (1.0f - g) * pendingInputR_[i] + g * right[i];
        }
    }

    const auto target = isOn_ ? 1.0f : 0.0f;
    if (target != bypassTarget_)
    {
        // The step covers the remaining distance in rampLength_ samples: switching back on at gain
        // 0.5 with a ramp of 64 gives a step of 0.5/64.
        bypassRampStep_ = (target - bypassGain_) * rampLengthInverse_;
        bypassRampCounter_ = 0;
        bypassTarget_ = target;
    }

    for (int i = 0; i < n; ++i)
    {
        if (bypassRampCounter_ < rampLength_)
        {
            ++bypassRampCounter_;
            bypassGain_ += bypassRampStep_;
            if (bypassGain_ > 1.0f)
                bypassGain_ = 1.0f;
            else if (bypassGain_ < 1e-15f)
                bypassGain_ = 0.0f;
        }

        // The saved dry input is weighted by 1 - gain and the processed signal by the gain.
        left[i] = (1.0f - bypassGain_) * dryBufferL_[i] + bypassGain_ * left[i];
        if (stereoIn)
            right[i] = (1.0f - bypassGain_) * dryBufferR_[i] + bypassGain_ * right[i];
    }

    if (!stereoIn && stereoOut)
        juce::FloatVectorOperations::copy (right, left, n);

    // Reached only in the chunk where the fade-out ends, because later bypassed chunks return
    // early above, so the active model's clear() runs once per fade-out.
    if (!isOn_ && bypassGain_ < 1e-15f)
        if (auto* model = getModel (activeModel_.load (std::memory_order_relaxed)))
            model->clear();
}
