#include "processor/TarquelVR5812AudioProcessor.h"

#include "dsp/framework/DspMath.h"
#include "editor/TarquelVR5812AudioProcessorEditor.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor", "-Wzero-as-null-pointer-constant",
                                     "-Wold-style-cast", "-Wextra-semi", "-Wpedantic", "-Wunused-parameter")
#include <pluginterfaces/vst/ivsteditcontroller.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <cmath>
#include <cstring>

namespace
{
const juce::NormalisableRange<float> unitRange{0.0f, 1.0f, 0.00001f};

// A model parameter index for the processor parameters that feed the models, else -1.
int modelParameterFor (int parameterIndex) noexcept
{
    switch (parameterIndex)
    {
        case TarquelVR5812AudioProcessor::inputVolIndex:
            return ModelParameter::InputVolume;
        case TarquelVR5812AudioProcessor::distortionIndex:
            return ModelParameter::Distortion;
        case TarquelVR5812AudioProcessor::toneIndex:
            return ModelParameter::Tone;
        case TarquelVR5812AudioProcessor::levelIndex:
            return ModelParameter::Level;
        case TarquelVR5812AudioProcessor::dryWetIndex:
            return ModelParameter::DryWet;
        case TarquelVR5812AudioProcessor::oversamplingIndex:
            return ModelParameter::Oversampling;
        default:
            return -1;
    }
}

// Bad input from the host would stay in the recursive filters for good and keep the plug-in
// silent (non-finite samples) or roaring (absurdly large ones) until it is reset. Non-finite
// samples count as silence; finite ones are bounded far above any real signal (+60 dBFS).
constexpr float inputLimit = 1000.0f;

void sanitiseInput (float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        juce::uint32 bits;
        std::memcpy (&bits, samples + i, sizeof (bits));
        if ((bits & 0x7f800000u) == 0x7f800000u) // all exponent bits set: infinity or NaN
            samples[i] = 0.0f;
        else
            samples[i] = juce::jlimit (-inputLimit, inputLimit, samples[i]);
    }
}

// The VST3 parameter ID under which JUCE's wrapper shows a parameter: the hash of its ID,
// without the top bit (the wrapper's default, kept for every host since it is the ID that
// saved projects and automation refer to).
Steinberg::Vst::ParamID vst3ParameterId (const juce::RangedAudioParameter& parameter) noexcept
{
    auto id = (Steinberg::Vst::ParamID)parameter.getParameterID().hashCode();
#if !defined(JUCE_USE_STUDIO_ONE_COMPATIBLE_PARAMETERS) || JUCE_USE_STUDIO_ONE_COMPATIBLE_PARAMETERS
    id &= 0x7fffffffu;
#endif
    return id;
}

juce::int32 fourCharCode (const char* code) noexcept
{
    return (juce::int32) (((juce::uint32) (juce::uint8)code[0] << 24) |
                          ((juce::uint32) (juce::uint8)code[1] << 16) |
                          ((juce::uint32) (juce::uint8)code[2] << 8) | (juce::uint32) (juce::uint8)code[3]);
}
} // namespace

//==============================================================================
TarquelVR5812AudioProcessor::TarquelVR5812AudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    const auto addParameter = [this] (auto* parameter, auto*& member)
    {
        member = parameter;
        AudioProcessor::addParameter (parameter);

        ParameterInfo info;
        info.index = (int)parameterInfos_.size();
        info.name = parameter->getName (1024);

        using ParameterType = std::remove_pointer_t<std::decay_t<decltype (parameter)>>;
        if constexpr (std::is_same_v<ParameterType, juce::AudioParameterBool>)
        {
            info.numSteps = 0;
            info.initialValue =
                static_cast<juce::AudioProcessorParameter*> (parameter)->getValue() >= 0.5f ? 1.0f : 0.0f;
        }
        else if constexpr (std::is_same_v<ParameterType, juce::AudioParameterChoice>)
        {
            info.numSteps = parameter->choices.size() - 1;
            info.isDiscrete = true;
            info.initialValue = (float)dspmath::roundHalfEven ((double)parameter->getIndex());
        }
        else
        {
            const auto& range = parameter->getNormalisableRange();
            info.numSteps = (int)juce::jmax (range.start, range.end);
            info.initialValue = parameter->get();
        }

        parameterInfos_.push_back (info);
        parameter->addListener (this);
    };

    using juce::AudioParameterBool, juce::AudioParameterChoice, juce::AudioParameterFloat;
    addParameter (new AudioParameterBool ("Tvr5_000000", "onBypass", true), onBypass_);
    addParameter (new AudioParameterFloat ("Tvr5_000010", "inputVol", unitRange, 0.5f), inputVol_);
    addParameter (new AudioParameterChoice ("Tvr5_000020", "distortionType",
                                            juce::StringArray{"Classic", "Heavy", "Lead", "Metal", "Pro"}, 0),
                  distortionType_);
    addParameter (new AudioParameterFloat ("Tvr5_000100", "distortion", unitRange, 0.5f), distortion_);
    addParameter (new AudioParameterFloat ("Tvr5_000200", "tone", unitRange, 0.5f), tone_);
    addParameter (new AudioParameterFloat ("Tvr5_000300", "level", unitRange, 0.5f), level_);
    addParameter (new AudioParameterFloat ("Tvr5_000400", "dryWet", unitRange, 1.0f), dryWet_);
    addParameter (new AudioParameterChoice ("Tvr5_000410", "oversampling",
                                            juce::StringArray{"1 x", "2 x", "4 x", "8 x"}, 0),
                  oversampling_);

    initialisePrograms();
}

TarquelVR5812AudioProcessor::~TarquelVR5812AudioProcessor()
{
    if (auto* handler = componentHandler_.exchange (nullptr))
        handler->release();

    for (auto* parameter : getParameters())
        parameter->removeListener (this);

    pendingInputL_.free();
    pendingInputR_.free();
    dryBufferL_.free();
    dryBufferR_.free();
    lastStateXml_.reset();
}

//==============================================================================
void TarquelVR5812AudioProcessor::initialisePrograms()
{
    currentProgram_.store (0, std::memory_order_relaxed);

    for (auto& program : programs_)
    {
        program.setActiveChannel (0);

        for (int channel = 0; channel < ProgramRecord::numChannels; ++channel)
        {
            program.setPresetPath (channel, "Init.tvrp");

            for (const auto& info : parameterInfos_)
            {
                const auto x = info.normalise (info.initialValue);
                program.setValue (channel, info.index, x);
                getParameterObject (info.index)->setValue (x);
            }
        }
    }
}

juce::RangedAudioParameter* TarquelVR5812AudioProcessor::getParameterObject (int index) const
{
    switch (index)
    {
        case onBypassIndex:
            return onBypass_;
        case inputVolIndex:
            return inputVol_;
        case distortionTypeIndex:
            return distortionType_;
        case distortionIndex:
            return distortion_;
        case toneIndex:
            return tone_;
        case levelIndex:
            return level_;
        case dryWetIndex:
            return dryWet_;
        case oversamplingIndex:
            return oversampling_;
        default:
            return nullptr;
    }
}

const ParameterInfo* TarquelVR5812AudioProcessor::getParameterInfo (int index) const
{
    return juce::isPositiveAndBelow (index, (int)parameterInfos_.size()) ? &parameterInfos_[(size_t)index]
                                                                         : nullptr;
}

juce::String TarquelVR5812AudioProcessor::getParameterInfoName (int index) const
{
    const auto* info = getParameterInfo (index);
    return info != nullptr ? info->name : juce::String();
}

ModuleModel* TarquelVR5812AudioProcessor::getModel (int index) noexcept
{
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

int TarquelVR5812AudioProcessor::roundedChoice (const juce::RangedAudioParameter* parameter) const noexcept
{
    return dspmath::roundHalfEven ((double)parameter->convertFrom0to1 (parameter->getValue()));
}

bool TarquelVR5812AudioProcessor::onParameterIsOn() const noexcept
{
    return static_cast<const juce::AudioProcessorParameter*> (onBypass_)->getValue() >= 0.5f;
}

//==============================================================================
// The parameter road: every notifying change passes here on the thread that made it.
void TarquelVR5812AudioProcessor::parameterValueChanged (int index, float newValue)
{
    if (!juce::isPositiveAndBelow (index, numParameters))
        return;

    // A host may send anything; a value that is not a number is refused and the
    // parameter keeps the value it had, so nothing non-finite reaches a program or model.
    if (!std::isfinite (newValue))
    {
        auto& program = getCurrentProgramRecord();
        getParameterObject (index)->setValue (program.getValue (program.getActiveChannel(), index));
        return;
    }

    handleParameterChange (index, newValue);
}

void TarquelVR5812AudioProcessor::handleParameterChange (int index, float value)
{
    auto& program = getCurrentProgramRecord();
    program.setValue (program.getActiveChannel(), index, value);
    valuesChanged_.store (true, std::memory_order_relaxed);

    const auto k = modelParameterFor (index);
    if (k >= 0)
    {
        const auto current = getParameterObject (index)->getValue();
        for (int m = 0; m < numModels; ++m)
            getModel (m)->setParameter (k, current);
    }

    forwardParameterUpdate (index);
}

void TarquelVR5812AudioProcessor::forwardParameterUpdate (int index)
{
    if (!modelsInSync_.load (std::memory_order_relaxed))
        return;

    switch (index)
    {
        case distortionTypeIndex:
            updateModelSelection();
            break;
        case oversamplingIndex:
            updateOversampling();
            break;
        case onBypassIndex:
            break;
        default:
            if (auto* model = getModel (pendingModel_.load (std::memory_order_relaxed)))
                model->updateParameter (modelParameterFor (index));
            break;
    }
}

void TarquelVR5812AudioProcessor::updateModelSelection()
{
    if (!isPrepared())
        return;

    // Only the request is recorded here; the audio thread resets the incoming model at
    // the start of its next block, where no block can be running through it.
    requestedModel_.store (roundedChoice (distortionType_), std::memory_order_release);
}

void TarquelVR5812AudioProcessor::updateOversampling()
{
    if (!isPrepared())
        return;

    const auto k = roundedChoice (oversampling_);
    if (oversamplingIndex_.exchange (k, std::memory_order_relaxed) != k)
        if (auto* model = getModel (pendingModel_.load (std::memory_order_relaxed)))
            model->updateParameter (ModelParameter::Oversampling);
}

//==============================================================================
void TarquelVR5812AudioProcessor::setCurrentProgram (int index)
{
    if ((unsigned int)index >= (unsigned int)numPrograms)
        return;

    auto notice = beginHostNotice();
    currentProgram_.store (index, std::memory_order_relaxed);

    const auto& program = programs_[(size_t)index];
    loadChannelWhileSuspended (notice, program, program.getActiveChannel());

    valuesChanged_.store (true, std::memory_order_relaxed);
    abChanged_.store (true, std::memory_order_relaxed);
    programChanged_.store (true, std::memory_order_relaxed);
}

void TarquelVR5812AudioProcessor::switchActiveChannel (int channel)
{
    if (!juce::isPositiveAndBelow (channel, ProgramRecord::numChannels))
        return;

    auto notice = beginHostNotice();
    auto& program = getCurrentProgramRecord();
    program.setActiveChannel (channel);
    loadChannelWhileSuspended (notice, program, channel);

    valuesChanged_.store (true, std::memory_order_relaxed);
    programChanged_.store (true, std::memory_order_relaxed);
    updateHostDisplay();
}

// A program change or channel switch: the parameters take the channel's stored values while
// the audio thread outputs silence, and the selected model follows them at once, without ramps.
void TarquelVR5812AudioProcessor::loadChannelWhileSuspended (HostNotice& notice, const ProgramRecord& program,
                                                             int channel)
{
    suspendProcessing (true);
    modelsInSync_.store (false, std::memory_order_relaxed);
    applyChannelToParameters (notice, program, channel);

    if (isPrepared())
        resyncModels (false);

    suspendProcessing (false);
    finishHostNotice (notice);
}

void TarquelVR5812AudioProcessor::applyChannelToParameters (HostNotice& notice, const ProgramRecord& program,
                                                            int channel)
{
    for (int j = 0; j < numParameters; ++j)
        writeParameterForHost (notice, j, program.getValue (channel, j));
}

//==============================================================================
void TarquelVR5812AudioProcessor::setIComponentHandler (Steinberg::FUnknown* handler)
{
    if (handler != nullptr)
        handler->addRef();
    if (auto* old = componentHandler_.exchange (handler))
        old->release();
}

int& TarquelVR5812AudioProcessor::stateRestoreDepth() noexcept
{
    static thread_local int depth = 0;
    return depth;
}

// The host's edit calls belong to its UI thread: never made from inside a block.
bool& TarquelVR5812AudioProcessor::inAudioCallback() noexcept
{
    static thread_local bool inside = false;
    return inside;
}

// Whether the wrapper would hold this thread's parameter changes back (see the class comment).
TarquelVR5812AudioProcessor::HostNotice TarquelVR5812AudioProcessor::beginHostNotice() const
{
    HostNotice notice;
    const auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    notice.direct = componentHandler_.load() != nullptr && stateRestoreDepth() == 0 &&
                    messageManager != nullptr && !messageManager->isThisTheMessageThread() &&
                    !inAudioCallback();
    return notice;
}

// The parameter road of a notifying write; with a direct notice the wrapper is left out and the
// value is remembered for finishHostNotice.
void TarquelVR5812AudioProcessor::writeParameterForHost (HostNotice& notice, int index, float value)
{
    auto* parameter = getParameterObject (index);
    if (!notice.direct)
    {
        parameter->setValueNotifyingHost (value);
        return;
    }

    parameter->setValue (value);
    parameterValueChanged (index, value);
    notice.written[(size_t)index] = true;
    notice.values[(size_t)index] = value;
}

// Tells the host, after the load, the values it wrote: an edit of each parameter, through the
// host's own component handler on the thread the host called from.
void TarquelVR5812AudioProcessor::finishHostNotice (const HostNotice& notice)
{
    if (!notice.direct)
        return;

    auto* unknown = componentHandler_.load();
    if (unknown == nullptr)
        return;

    static const Steinberg::TUID handlerId = INLINE_UID (0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);
    Steinberg::Vst::IComponentHandler* handler = nullptr;
    if (unknown->queryInterface (handlerId, reinterpret_cast<void**> (&handler)) != Steinberg::kResultOk ||
        handler == nullptr)
        return;

    for (int j = 0; j < numParameters; ++j)
    {
        if (!notice.written[(size_t)j])
            continue;

        const auto id = vst3ParameterId (*getParameterObject (j));
        handler->beginEdit (id);
        handler->performEdit (id, (Steinberg::Vst::ParamValue)notice.values[(size_t)j]);
        handler->endEdit (id);
    }
    handler->release();
}

const juce::String TarquelVR5812AudioProcessor::getProgramName (int index)
{
    if (!juce::isPositiveAndBelow (index, numPrograms))
        return {};

    const auto& program = programs_[(size_t)index];
    const auto path = program.getPresetPath (program.getActiveChannel());
    const auto fileName =
        path.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false);
    return fileName.containsChar ('.') ? fileName.upToLastOccurrenceOf (".", false, false) : fileName;
}

juce::String TarquelVR5812AudioProcessor::getCurrentPresetName() const
{
    const auto& program = programs_[(size_t)currentProgram_.load (std::memory_order_relaxed)];
    return program.getPresetPath (program.getActiveChannel());
}

juce::String TarquelVR5812AudioProcessor::getChannelPresetName (int channel) const
{
    if (!juce::isPositiveAndBelow (channel, ProgramRecord::numChannels))
        return {};

    return programs_[(size_t)currentProgram_.load (std::memory_order_relaxed)].getPresetPath (channel);
}

void TarquelVR5812AudioProcessor::setCurrentPresetName (const juce::String& name)
{
    auto& program = getCurrentProgramRecord();
    program.setPresetPath (program.getActiveChannel(), name);
}

juce::int32
TarquelVR5812AudioProcessor::getAAXPluginIDForMainBusConfig (const juce::AudioChannelSet& mainInputLayout,
                                                             const juce::AudioChannelSet& mainOutputLayout,
                                                             bool idForAudioSuite) const
{
    const auto base = fourCharCode (idForAudioSuite ? "jyaa" : "jcaa");
    const auto bothMono =
        mainInputLayout == juce::AudioChannelSet::mono() && mainOutputLayout == juce::AudioChannelSet::mono();
    return base + (bothMono ? 1 : 0);
}

juce::AudioProcessorEditor* TarquelVR5812AudioProcessor::createEditor()
{
    return new TarquelVR5812AudioProcessorEditor (*this);
}

//==============================================================================
int TarquelVR5812AudioProcessor::rampLengthForSampleRate (double sampleRate) noexcept
{
    if (sampleRate < 34050.0)
        return 1024;
    if (sampleRate < 68000.0)
        return 2048;
    if (sampleRate < 136000.0)
        return 4096;
    return 8192;
}

void TarquelVR5812AudioProcessor::growScratchBuffers (int numSamples)
{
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

void TarquelVR5812AudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    const auto n = juce::jmax (1, samplesPerBlock);
    blockSize_ = n;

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

    resyncModels (true);
    isPrepared_.store (true, std::memory_order_release);
}

void TarquelVR5812AudioProcessor::resyncModels (bool allModels)
{
    const auto on = onParameterIsOn();
    bypassRampCounter_ = rampLength_;
    isOn_ = on;
    bypassRampStep_ = 0.0f;
    bypassTarget_ = bypassGain_ = on ? 1.0f : 0.0f;

    isCrossfading_ = false;
    crossfadeGain_ = 0.0f;
    crossfadeStep_ = 0.0f;
    requestedModel_.store (-1, std::memory_order_relaxed);

    const auto k = roundedChoice (distortionType_);
    pendingModel_.store (k, std::memory_order_relaxed);
    activeModel_.store (k, std::memory_order_relaxed);

    const auto resync = [this] (ModuleModel& model)
    {
        model.reset();
        model.setParameter (ModelParameter::OnBypass, 1.0f);
        for (int index = inputVolIndex; index < numParameters; ++index)
            if (const auto modelIndex = modelParameterFor (index); modelIndex >= 0)
                model.setParameter (modelIndex, getParameterObject (index)->getValue());
        model.applyAllParameters();
    };

    if (allModels)
    {
        for (int m = 0; m < numModels; ++m)
            resync (*getModel (m));
    }
    else if (auto* model = getModel (k))
    {
        resync (*model);
    }

    modelsInSync_.store (true, std::memory_order_relaxed);
    oversamplingIndex_.store (roundedChoice (oversampling_), std::memory_order_relaxed);
}

void TarquelVR5812AudioProcessor::startRequestedModelSwitch()
{
    const auto k = requestedModel_.exchange (-1, std::memory_order_acquire);
    if (k < 0 || k == pendingModel_.load (std::memory_order_relaxed))
        return;

    auto* model = getModel (k);
    if (model == nullptr)
        return;

    crossfadeStep_ = -rampLengthInverse_;
    pendingModel_.store (k, std::memory_order_relaxed);
    crossfadeGain_ = 1.0f;
    model->reset();
    model->applyAllParameters();
    isCrossfading_ = true;
}

void TarquelVR5812AudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    const juce::ScopedValueSetter<bool> inside (inAudioCallback(), true);

    // A block longer than prepared runs as consecutive blocks of the prepared size, exactly as
    // if the host had split it, so the scratch buffers never grow on the audio thread. The
    // view over a part of the host's buffer keeps its channel pointers inside itself.
    const auto n = buffer.getNumSamples();
    const auto chunk = blockSize_;
    if (n <= chunk || !isPrepared())
    {
        processChunk (buffer);
        return;
    }

    for (int offset = 0; offset < n; offset += chunk)
    {
        juce::AudioBuffer<float> part (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), offset,
                                       juce::jmin (chunk, n - offset));
        processChunk (part);
    }
}

void TarquelVR5812AudioProcessor::processChunk (juce::AudioBuffer<float>& buffer)
{

    const auto numChannels = buffer.getNumChannels();
    const auto numIns = juce::jmin (getTotalNumInputChannels(), numChannels);
    const auto numOuts = juce::jmin (getTotalNumOutputChannels(), numChannels);
    const auto n = buffer.getNumSamples();

    for (int channel = numIns; channel < numOuts; ++channel)
        buffer.clear (channel, 0, n);

    for (int channel = 0; channel < juce::jmin (numIns, 2); ++channel)
        sanitiseInput (buffer.getWritePointer (channel), n);

    if (!isPrepared() || numChannels == 0 || n <= 0)
        return;

    if (isSuspended())
    {
        for (int channel = 0; channel < numOuts; ++channel)
            buffer.clear (channel, 0, n);
        return;
    }

    const auto stereoIn = numIns > 1;
    const auto stereoOut = numOuts > 1;

    startRequestedModelSwitch();

    auto* left = buffer.getWritePointer (0);
    float* right = (stereoIn || stereoOut) ? buffer.getWritePointer (1) : nullptr;

    if (!stereoIn && stereoOut)
        juce::FloatVectorOperations::copy (right, left, n);

    isOn_ = onParameterIsOn();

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

        left[i] = (1.0f - bypassGain_) * dryBufferL_[i] + bypassGain_ * left[i];
        if (stereoIn)
            right[i] = (1.0f - bypassGain_) * dryBufferR_[i] + bypassGain_ * right[i];
    }

    if (!stereoIn && stereoOut)
        juce::FloatVectorOperations::copy (right, left, n);

    if (!isOn_ && bypassGain_ < 1e-15f)
        if (auto* model = getModel (activeModel_.load (std::memory_order_relaxed)))
            model->clear();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TarquelVR5812AudioProcessor();
}
