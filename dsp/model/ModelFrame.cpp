/*
 * Wraps a model's stage chain with parameter mapping, input gain and metering, a delayed dry path
 * with dry/wet mix, and a fade machine for on/off and oversampling switches. Parameter-side calls
 * (setParameter, updateParameter) only store atomics, push pot values into the stages through the
 * virtual hooks, and publish requests. The audio side takes those requests at the start of each
 * chunk in takeRequests. processBlock then picks a path from the fade state: the chain, a fading
 * mix, zeros while a switch waits, or the untouched input. An oversampling switch fades to
 * silence, holds there, reloads the filters in reloadWhileSilent and fades back in.
 */
#include "dsp/model/ModelFrame.h"

#include "dsp/framework/DspMath.h"

#include <algorithm>
#include <cmath>

ModelFrame::ModelFrame (const char* modelName)
{
    parameters_ = std::make_unique<std::atomic<float>[]> ((size_t)ModelParameter::count);
    numParameters_ = ModelParameter::count;
    blockName_ = modelName;
}

ModelFrame::~ModelFrame() = default;

// Defaults go through setParameter so every stage receives its pot position before clearState and
// initialise run on the chain.
void ModelFrame::initialiseModel()
{
    for (int i = 0; i < numParameters_; ++i)
        setParameter (i, ModelParameter::getDefault (i));

    clearState();
    initialise();
}

//==============================================================================
void ModelFrame::setSampleRate (float sampleRate)
{
    // Kept so that later forEachStage calls and the fade and hold lengths use the current rate.
    sampleRate_ = sampleRate;
    inputVolume_.setSampleRate (sampleRate);
    forEachStage (StageCall::setSampleRate, sampleRate);
    dryAlignment_.setSampleRate (sampleRate);
}

void ModelFrame::clearState()
{
    inputVolume_.clearState();
    forEachStage (StageCall::clearState, sampleRate_);
    dryAlignment_.clearState();
}

void ModelFrame::initialise()
{
    // A fresh start is never silenced, even if a switch was waiting.
    silenced_.store (false, std::memory_order_relaxed);
    inputVolume_.initialise();
    forEachStage (StageCall::initialise, sampleRate_);
    dryAlignment_.initialise();
}

void ModelFrame::update()
{
    // Runs first so a changed on state is published as a request before the stages update.
    updateOnOffFade();
    inputVolume_.update();
    forEachStage (StageCall::update, sampleRate_);
    dryAlignment_.update();
}

//==============================================================================
void ModelFrame::setParameter (int index, float value)
{
    // An out-of-range index is not stored, but the switch still runs and falls to default.
    if (juce::isPositiveAndBelow (index, numParameters_))
        parameters_[(size_t)index].store (value, std::memory_order_relaxed);

    switch (index)
    {
        case ModelParameter::OnBypass:
            setOnState (value > 0.5f);
            break;
        case ModelParameter::InputVolume:
            // The stored 0..1 value is doubled, so the default 0.5 gives unity gain and 1.0 gives
            // 2.
            setInputGain (value + value);
            break;
        case ModelParameter::Distortion:
            setDistortion (value);
            break;
        case ModelParameter::Tone:
            setTone (value);
            break;
        case ModelParameter::Level:
            setLevel (value);
            break;
        case ModelParameter::DryWet:
            setDryWet (value);
            break;
        case ModelParameter::Oversampling:
            setOversamplingIndex (value);
            break;
        default:
            break;
    }
}

void ModelFrame::updateParameter (int index)
{
    switch (index)
    {
        case ModelParameter::OnBypass:
            updateOnOffFade();
            break;
        case ModelParameter::Distortion:
        case ModelParameter::Tone:
        case ModelParameter::Level:
            updatePot (index);
            break;
        case ModelParameter::Oversampling:
            beginOversamplingChange();
            break;
        default:
            break; // the input gain ramp and the mix read their values per block
    }
}

void ModelFrame::setOnState (bool on) noexcept
{
    onState_.store (on, std::memory_order_relaxed);
}

void ModelFrame::setInputGain (float gain) noexcept
{
    inputGain_.store (gain, std::memory_order_relaxed);
    inputVolume_.setGain (gain);
}

void ModelFrame::setDistortion (float value) noexcept
{
    distortionValue_.store (value, std::memory_order_relaxed);
    setPot (ModelParameter::Distortion, value);
}

void ModelFrame::setTone (float value) noexcept
{
    toneValue_.store (value, std::memory_order_relaxed);
    setPot (ModelParameter::Tone, value);
}

void ModelFrame::setLevel (float value) noexcept
{
    levelValue_.store (value, std::memory_order_relaxed);
    setPot (ModelParameter::Level, value);
}

void ModelFrame::setDryWet (float value) noexcept
{
    dryWetValue_.store (value, std::memory_order_relaxed);
}

void ModelFrame::setOversamplingIndex (float value) noexcept
{
    // The 0..1 value is scaled to 0..3 and rounded to an integer factor index, e.g. 1.0 gives 3
    // and 0.4 gives 1; the clipping stage only reloads its filters later, in reloadWhileSilent.
    const int index = dspmath::roundHalfEven ((double)value * 3.0);
    oversamplingFactorIndex_.store (index, std::memory_order_relaxed);
    if (auto* stage = clippingStage())
        stage->setFactorIndex (index);
    dryAlignment_.setFactorIndex (index);
}

//==============================================================================
void ModelFrame::setBlockSize (int numSamples, bool reallocate)
{
    blockSize_ = numSamples;
    allocateBuffers (numSamples, reallocate);
}

void ModelFrame::allocateBuffers (int numSamples, bool reallocate)
{
    // A negative size is treated as zero; without reallocate, buffers that already exist are kept
    // and only zeroed.
    const auto n = (size_t)std::max (numSamples, 0);

    if (reallocate || fadeBufferL_ == nullptr)
    {
        fadeBufferL_ = std::make_unique<float[]> (n);
        fadeBufferR_ = std::make_unique<float[]> (n);
    }
    std::fill_n (fadeBufferL_.get(), n, 0.0f);
    std::fill_n (fadeBufferR_.get(), n, 0.0f);

    if (reallocate || dryCopyL_ == nullptr)
    {
        dryCopyL_ = std::make_unique<float[]> (n);
        dryCopyR_ = std::make_unique<float[]> (n);
    }
    std::fill_n (dryCopyL_.get(), n, 0.0f);
    std::fill_n (dryCopyR_.get(), n, 0.0f);
}

//==============================================================================
bool ModelFrame::chainReady() noexcept
{
    // Without a clipping stage, or before its table is ready, processChain and applyAllParameters
    // do nothing and audio passes through unchanged.
    auto* stage = clippingStage();
    return stage != nullptr && stage->isTableReady();
}

void ModelFrame::applyAllParameters()
{
    if (!chainReady())
        return;

    auto& stage = *clippingStage();
    const int factorIndex = oversamplingFactorIndex_.load (std::memory_order_relaxed);

    // Pot positions are pushed first so that the updates below compute coefficients from them.
    inputVolume_.setGain (inputGain_.load (std::memory_order_relaxed));
    setPot (ModelParameter::Distortion, distortionValue_.load (std::memory_order_relaxed));
    setPot (ModelParameter::Level, levelValue_.load (std::memory_order_relaxed));
    setPot (ModelParameter::Tone, toneValue_.load (std::memory_order_relaxed));

    stage.setFactorIndex (factorIndex);
    dryAlignment_.setFactorIndex (factorIndex);

    inputVolume_.update();
    forEachStage (StageCall::updateParameters, sampleRate_);
    dryAlignment_.update();

    // Runs after the factor index has been handed to the stage.
    stage.prepareOversampling();

    const float fs = sampleRate_;
    const float blockSize = (float)blockSize_;
    inputLevel_.store (0.0f, std::memory_order_relaxed);
    // Per-sample decay of exp(-5/fs), a time constant of fs/5 samples, which is 0.2 s at any rate
    // (9600 samples at 48 kHz).
    meterDecay_ = expf (-1000.0f / (fs * 200.0f));
    clipHoldCounter_ = 1.0f;
    // The hold counter advances once per block, so it reaches 1 after 5 s of blocks: at 48 kHz
    // with 512-sample blocks the step is 512/240000 ≈ 0.00213, about 469 blocks.
    clipHoldIncrement_ = blockSize > fs ? 1.0f / (fs * 5.0f) : 1.0f / (fs * 5.0f / blockSize);
    clipIndicator_.store (0.0f, std::memory_order_relaxed);

    // Everything pending is superseded: the factor was taken over above, the on state below.
    onOffRequest_.store (noRequest, std::memory_order_relaxed);
    // Catching up with the counter makes takeRequests ignore every switch published before this
    // point.
    switchRequestsTaken_ = switchRequests_.load (std::memory_order_acquire);
    reloadPending_ = false;
    silentSamples_ = 0;

    const bool on = onState_.load (std::memory_order_relaxed);
    lastOnState_.store (on, std::memory_order_relaxed);
    silenced_.store (false, std::memory_order_relaxed);
    // On starts fully wet and off starts fully bypassed, with no fade.
    if (on)
        startFade (Active, 1.0f, 0.0f);
    else
        startFade (Bypassed, 0.0f, 1.0f);
}

//==============================================================================
void ModelFrame::updateOnOffFade() noexcept
{
    const bool on = onState_.load (std::memory_order_relaxed);
    // The exchange makes only a real change publish a request, so repeated or concurrent stores of
    // the same state are ignored.
    if (lastOnState_.exchange (on, std::memory_order_relaxed) == on)
        return;

    onOffRequest_.store (on ? requestOn : requestOff, std::memory_order_release);
}

void ModelFrame::beginOversamplingChange() noexcept
{
    silenced_.store (false, std::memory_order_relaxed);

    // A model that is off passes its input and has nothing to fade.
    if (!lastOnState_.load (std::memory_order_relaxed))
        silenced_.store (true, std::memory_order_relaxed);

    // A counter rather than a flag: takeRequests compares it for inequality, so several requests
    // between blocks merge into one switch, and wrap-around does no harm.
    switchRequests_.fetch_add (1, std::memory_order_release);
}

void ModelFrame::startFade (int state, float wetGain, float fadeGain) noexcept
{
    wetGain_.store (wetGain, std::memory_order_relaxed);
    fadeGain_.store (fadeGain, std::memory_order_relaxed);
    // The state is stored last, after the gains it goes with.
    fadeState_.store (state, std::memory_order_relaxed);
}

// Audio side, at the start of every block.
void ModelFrame::takeRequests() noexcept
{
    // The exchange clears the request, so each one is taken exactly once.
    const int onOff = onOffRequest_.exchange (noRequest, std::memory_order_acquire);
    if (onOff != noRequest)
    {
        // 4.5 ms of samples, e.g. 216 at 48 kHz, giving a gain step of 1/216.
        const int length = onOffFadeLength (sampleRate_);
        fadeLength_.store (length, std::memory_order_relaxed);
        fadeStep_.store (1.0f / (float)length, std::memory_order_relaxed);
        if (onOff == requestOn)
            startFade (FadingIn, 0.0f, 1.0f);
        else
            startFade (FadingOut, 1.0f, 0.0f);
    }

    const unsigned requests = switchRequests_.load (std::memory_order_acquire);
    if (requests != switchRequestsTaken_)
    {
        switchRequestsTaken_ = requests;
        reloadPending_ = true;
        silentSamples_ = 0; // a new request counts its silence afresh
        // 0.25 s of samples, e.g. 12000 at 48 kHz.
        const int length = silenceFadeLength (sampleRate_);
        fadeLength_.store (length, std::memory_order_relaxed);
        fadeStep_.store (1.0f / (float)length, std::memory_order_relaxed);

        // Fade out from wherever the chain output stands: a switch during a fade-in leaves
        // from the gain reached, and one during silence stays silent, so nothing jumps.
        switch (fadeState_.load (std::memory_order_relaxed))
        {
            case Active:
            case FadingIn:
            case FadingInFromSilence:
            case FadingOutToSilence:
            {
                const float wet = wetGain_.load (std::memory_order_relaxed);
                // e.g. a fade-in stopped at wet 0.3 becomes a fade to silence at wet 0.3, fade
                // 0.7; FadingOut continues to Bypassed and takes the reload there.
                startFade (FadingOutToSilence, wet, 1.0f - wet);
                break;
            }
            default:
                break;
        }
    }

    // A bypassed model's output is its untouched input: it takes the new factor at once.
    if (reloadPending_ && fadeState_.load (std::memory_order_relaxed) == Bypassed)
        reloadWhileSilent();
}

// The filters change only here, while the chain output is silent or bypassed, and every factor
// change starts the oversampler and the dry path from cleared histories.
void ModelFrame::reloadWhileSilent() noexcept
{
    // Clearing the counter and flag here means a later switch starts its own hold from zero.
    reloadPending_ = false;
    silentSamples_ = 0;
    silenced_.store (false, std::memory_order_relaxed);

    if (auto* stage = clippingStage())
        stage->updateFilters();
    dryAlignment_.clearState();
    dryAlignment_.update();

    // An off model stays bypassed after the reload, since there is no chain output to fade in.
    if (lastOnState_.load (std::memory_order_relaxed))
        startFade (FadingInFromSilence, 0.0f, 1.0f);
    else
        startFade (Bypassed, 0.0f, 1.0f);
}

//==============================================================================
void ModelFrame::processStereo (float* left, float* right, int numSamples)
{
    processChunked<2> (left, right, numSamples);
}

void ModelFrame::processMono (float* samples, int numSamples)
{
    // A null right channel selects the mono path down the chain.
    processChunked<1> (samples, nullptr, numSamples);
}

void ModelFrame::processChainStereo (float* left, float* right, int numSamples)
{
    processChain<2> (left, right, numSamples);
}

void ModelFrame::processChainMono (float* samples, int numSamples)
{
    processChain<1> (samples, nullptr, numSamples);
}

// The buffers hold blockSize_ samples; a longer block runs as consecutive blocks of that size.
template <int Channels>
void ModelFrame::processChunked (float* left, float* right, int numSamples)
{
    if (blockSize_ < 1)
        return; // never prepared: no buffers, the block passes untouched

    // e.g. blockSize_ 512 and 1300 samples run as 512, 512 and 276.
    for (int offset = 0; offset < numSamples; offset += blockSize_)
        processBlock<Channels> (left + offset, Channels == 2 ? right + offset : nullptr,
                                std::min (blockSize_, numSamples - offset));

    if (numSamples <= 0)
        processBlock<Channels> (left, right, 0); // still takes pending requests
}

template <int Channels>
void ModelFrame::processBlock (float* left, float* right, int numSamples)
{
    // Requests are taken once per chunk, so a long host block can pick up a request partway
    // through.
    takeRequests();

    int state = fadeState_.load (std::memory_order_relaxed);
    if (state == Silent)
    {
        silenced_.store (true, std::memory_order_release);

        // Zeros until the pending switch has been silent for its hold time, counted in samples;
        // then the filters are reloaded and the rest of the block fades back in.
        const int hold = silenceHoldLength (sampleRate_);
        // e.g. hold 4800 at 48 kHz with 4600 already silent and a 512 block: 200 zeros, then the
        // reload, and the remaining 312 samples fade back in.
        const int zeros = reloadPending_ ? std::clamp (hold - silentSamples_, 0, numSamples) : numSamples;
        std::fill_n (left, zeros, 0.0f);
        if (Channels == 2)
            std::fill_n (right, zeros, 0.0f);
        silentSamples_ += zeros;

        if (!reloadPending_ || silentSamples_ < hold)
            return;

        reloadWhileSilent();
        left += zeros;
        if (Channels == 2)
            right += zeros;
        numSamples -= zeros;
        if (numSamples <= 0)
            return;
        // Re-read because reloadWhileSilent has just set FadingInFromSilence, or Bypassed for an
        // off model.
        state = fadeState_.load (std::memory_order_relaxed);
    }

    switch (state)
    {
        case Active:
            processChain<Channels> (left, right, numSamples);
            break;
        case FadingIn:
        case FadingInFromSilence:
            processFading<Channels> (left, right, numSamples, true);
            break;
        case FadingOut:
        case FadingOutToSilence:
            processFading<Channels> (left, right, numSamples, false);
            break;
        // Bypassed leaves the buffer as it came in, so the input passes unchanged.
        default:
            break;
    }
}

// A fade mixes the chain output against the other side (the input copy for on/off, zeros for
// silence). Each gain step is taken after its sample is mixed; once a fade has ended, the rest
// of the block is mixed with the final gains.
template <int Channels>
void ModelFrame::processFading (float* left, float* right, int numSamples, bool fadeIn)
{
    int state = fadeState_.load (std::memory_order_relaxed);
    // On/off fades cross-fade against the input, and silence fades against zeros.
    const bool againstInput = state == FadingIn || state == FadingOut;
    float* fadeL = fadeBufferL_.get();
    float* fadeR = fadeBufferR_.get();

    if (againstInput)
    {
        // The input is copied before processChain overwrites the buffer in place.
        std::copy_n (left, numSamples, fadeL);
        if (Channels == 2)
            std::copy_n (right, numSamples, fadeR);
    }
    else
    {
        std::fill_n (fadeL, numSamples, 0.0f);
        if (Channels == 2)
            std::fill_n (fadeR, numSamples, 0.0f);
    }

    processChain<Channels> (left, right, numSamples);

    float wet = wetGain_.load (std::memory_order_relaxed);
    float fade = fadeGain_.load (std::memory_order_relaxed);
    const float step = fadeStep_.load (std::memory_order_relaxed);

    for (int i = 0; i < numSamples; ++i)
    {
        left[i] = fadeL[i] * fade + left[i] * wet;
        if (Channels == 2)
            right[i] = fadeR[i] * fade + right[i] * wet;

        if (fadeIn)
        {
            // The first sample is mixed at the starting gains. Once wet reaches 1 it is set
            // exactly to 1 and 0, and the state ends.
            if (wet < 1.0f)
            {
                wet += step;
                fade -= step;
            }
            else
            {
                wet = 1.0f;
                fade = 0.0f;
                state = Active;
            }
        }
        else
        {
            if (fade < 1.0f)
            {
                fade += step;
                wet -= step;
            }
            else
            {
                fade = 1.0f;
                wet = 0.0f;
                // The same loop ends FadingOut in Bypassed and FadingOutToSilence in Silent.
                state = state == FadingOut ? Bypassed : state == FadingOutToSilence ? Silent : state;
            }
        }
    }

    // The reached gains are published so that a switch taken mid-fade starts from them.
    startFade (state, wet, fade);

    // Clears input gain, stages and dry path, so a later fade-in starts from empty histories.
    if (state == Bypassed)
        clearState();
}

//==============================================================================
template <int Channels>
void ModelFrame::processChannels (FxModuleBase& block, float* left, float* right, int numSamples)
{
    // Channels is fixed per instantiation, so each instantiation only ever takes one branch.
    if (Channels == 2)
        block.processStereo (left, right, numSamples);
    else
        block.processMono (left, numSamples);
}

// The dry copy is taken before the input gain and delayed like the oversampled wet path. The
// clipping stage is offered the dry buffers so that it can run their filters in its own
// pipeline; whatever it does not take runs here.
template <int Channels>
void ModelFrame::processChain (float* left, float* right, int numSamples)
{
    if (!chainReady())
        return;

    float* dryL = dryCopyL_.get();
    float* dryR = dryCopyR_.get();
    // The dry copy is taken before the input gain, so the mix uses the signal as it arrived.
    std::copy_n (left, numSamples, dryL);
    if (Channels == 2)
        std::copy_n (right, numSamples, dryR);

    auto* stage = clippingStage();
    if (stage != nullptr)
        stage->offerDryPath (dryAlignment_, dryL, dryR);

    processChannels<Channels> (inputVolume_, left, right, numSamples);

    // The meter sees the signal after the input gain and before the stages.
    meterBlock (left, right, numSamples);

    processStages (left, Channels == 2 ? right : nullptr, numSamples);

    // If the stage left the dry path offered, it is withdrawn and the dry alignment runs here
    // instead.
    if (stage == nullptr || stage->isDryPathOffered())
    {
        if (stage != nullptr)
            stage->withdrawDryPath();
        processChannels<Channels> (dryAlignment_, dryL, dryR, numSamples);
    }

    // e.g. a mix of 0.25 gives 0.75 of the delayed dry signal plus 0.25 of the processed one.
    mixDry (left, dryL, numSamples);
    if (Channels == 2)
        mixDry (right, dryR, numSamples);
}

// Envelope of the gained input, 0 to 1, with a 0.2 s decay; the clip light holds for five
// seconds of blocks after any sample of magnitude 1 or more.
void ModelFrame::meterBlock (const float* left, const float* right, int numSamples) noexcept
{
    float level = inputLevel_.load (std::memory_order_relaxed);

    for (int i = 0; i < numSamples; ++i)
    {
        // In stereo the louder channel drives the meter, and the value is clamped to 1.
        const float magnitude =
            right != nullptr ? std::max (std::abs (left[i]), std::abs (right[i])) : std::abs (left[i]);
        const float p = std::min (1.0f, magnitude);

        // Instant attack and exponential release; values below 2e-8 are flushed to zero.
        if (p > level)
        {
            level = p;
        }
        else
        {
            level = level * meterDecay_;
            if (level < 2e-8f)
                level = 0.0f;
        }

        // Only a sample at or above full scale resets the hold.
        if (level >= 1.0f)
            clipHoldCounter_ = 0.0f;
    }

    inputLevel_.store (level, std::memory_order_relaxed);

    // The light stays on until the counter climbs back to 1, one clipHoldIncrement_ per block.
    if (clipHoldCounter_ < 1.0f)
    {
        clipIndicator_.store (1.0f, std::memory_order_relaxed);
        clipHoldCounter_ += clipHoldIncrement_;
    }
    else
    {
        clipIndicator_.store (0.0f, std::memory_order_relaxed);
    }
}

void ModelFrame::mixDry (float* samples, const float* dry, int numSamples) const noexcept
{
    const float mix = dryWetValue_.load (std::memory_order_relaxed);
    for (int i = 0; i < numSamples; ++i)
        samples[i] = (1.0f - mix) * dry[i] + mix * samples[i];
}
