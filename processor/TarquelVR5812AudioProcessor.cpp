#include "processor/TarquelVR5812AudioProcessor.h"

#include "dsp/framework/DspMath.h"
#include "editor/TarquelVR5812AudioProcessorEditor.h"
#include "processor/PatchText.h"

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

// A stored value as the parameter holds it: within 0 to 1 and on the parameter's steps. Programs
// keep whatever a document wrote (non-finite values already read as 0 there; any left count as 0
// here too), and the host must only ever see the parameter's own value.
float parameterValueFor (const juce::RangedAudioParameter& parameter, float value) noexcept
{
    return parameter.convertTo0to1 (parameter.convertFrom0to1 (std::isfinite (value) ? value : 0.0f));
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
        info.index = (int)bank_.getParameterInfos().size();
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

        bank_.addParameterInfo (info);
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

    notifier_ =
        std::make_unique<HostNotifier> (loadLock_, std::array<juce::RangedAudioParameter*, numParameters>{
                                                       onBypass_, inputVol_, distortionType_, distortion_,
                                                       tone_, level_, dryWet_, oversampling_});
    initialisePrograms();
}

TarquelVR5812AudioProcessor::~TarquelVR5812AudioProcessor()
{
    for (auto* parameter : getParameters())
        parameter->removeListener (this);

    lastStateXml_.reset();
}

//==============================================================================
void TarquelVR5812AudioProcessor::initialisePrograms()
{
    bank_.initialise();

    for (const auto& info : bank_.getParameterInfos())
        getParameterObject (info.index)->setValue (info.normalise (info.initialValue));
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

    // A load's value passed on to the host after the lock: taken when it was written. Only the
    // first such call is ours; a host that answers with a change of its own is heard as usual.
    if (notifier_->isPassingOn (getParameterObject (index), newValue))
        return;

    // A host may send anything; a value that is not a number is refused and the
    // parameter keeps the value it had, so nothing non-finite reaches a program or model.
    if (!std::isfinite (newValue))
    {
        auto& program = getCurrentProgramRecord();
        auto* parameter = getParameterObject (index);
        parameter->setValue (
            parameterValueFor (*parameter, program.getValue (program.getActiveChannel(), index)));
        return;
    }

    handleParameterChange (index, newValue);
}

// A stepped parameter (the on/off switch, the choices) plays the step its value rounds to, so its
// program stores that step: a document saved later reopens as what played. A continuous one keeps
// the value as given.
void TarquelVR5812AudioProcessor::handleParameterChange (int index, float value)
{
    const auto* parameter = getParameterObject (index);
    const auto stored =
        parameter->isDiscrete() || parameter->isBoolean() ? parameterValueFor (*parameter, value) : value;
    auto& program = getCurrentProgramRecord();
    program.setValue (program.getActiveChannel(), index, stored);
    valuesChanged_.store (true, std::memory_order_relaxed);

    const auto k = modelParameterFor (index);
    if (k >= 0)
        switcher_.setParameter (k, getParameterObject (index)->getValue());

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
            switcher_.updateParameter (modelParameterFor (index));
            break;
    }
}

void TarquelVR5812AudioProcessor::updateModelSelection()
{
    if (!isPrepared())
        return;

    // Only the request is recorded here; the audio thread resets the incoming model at
    // the start of its next block, where no block can be running through it.
    switcher_.requestModel (roundedChoice (distortionType_));
}

void TarquelVR5812AudioProcessor::updateOversampling()
{
    if (!isPrepared())
        return;

    switcher_.setOversampling (roundedChoice (oversampling_));
}

//==============================================================================
// Processing suspended for the parameter writes and resync of a load; loadLock_ is held. Nested
// loads count, so processing resumes only when the outermost one ends.
class TarquelVR5812AudioProcessor::ScopedSuspension
{
public:
    explicit ScopedSuspension (TarquelVR5812AudioProcessor& owner)
        : processor (owner)
    {
        if (processor.suspensionDepth_++ == 0)
            processor.suspendProcessing (true);
    }

    ~ScopedSuspension()
    {
        if (--processor.suspensionDepth_ == 0)
            processor.suspendProcessing (false);
    }

private:
    TarquelVR5812AudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE (ScopedSuspension)
};

void TarquelVR5812AudioProcessor::setCurrentProgram (int index)
{
    if ((unsigned int)index >= (unsigned int)numPrograms)
        return;

    notifier_->run (HostNotifier::hostProgramChange(),
                    [&] (HostNotifier::Load& load) { loadProgram (load, index); });
}

// loadLock_ is held.
void TarquelVR5812AudioProcessor::loadProgram (HostNotifier::Load& load, int index)
{
    bank_.setCurrentProgram (index);

    const auto& program = bank_.getProgram (index);
    loadChannelWhileSuspended (load, program, program.getActiveChannel());

    valuesChanged_.store (true, std::memory_order_relaxed);
    abChanged_.store (true, std::memory_order_relaxed);
    programChanged_.store (true, std::memory_order_relaxed);
}

void TarquelVR5812AudioProcessor::switchActiveChannel (int channel)
{
    if (!juce::isPositiveAndBelow (channel, ProgramRecord::numChannels))
        return;

    notifier_->run (HostNotifier::Origin::user,
                    [&] (HostNotifier::Load& load)
                    {
                        auto& program = getCurrentProgramRecord();
                        program.setActiveChannel (channel);
                        loadChannelWhileSuspended (load, program, channel);

                        valuesChanged_.store (true, std::memory_order_relaxed);
                        programChanged_.store (true, std::memory_order_relaxed);
                    });
    updateHostDisplay();
}

// A program change or channel switch: the parameters take the channel's stored values while
// the audio thread outputs silence, and the selected model follows them at once, without ramps.
// loadLock_ is held.
void TarquelVR5812AudioProcessor::loadChannelWhileSuspended (HostNotifier::Load& load,
                                                             const ProgramRecord& program, int channel)
{
    const ScopedSuspension suspension (*this);
    modelsInSync_.store (false, std::memory_order_relaxed);
    applyChannelToParameters (load, program, channel);

    if (isPrepared())
        resyncModels (false);
}

void TarquelVR5812AudioProcessor::applyChannelToParameters (HostNotifier::Load& load,
                                                            const ProgramRecord& program, int channel)
{
    for (int j = 0; j < numParameters; ++j)
        writeParameterForHost (load, j, program.getValue (channel, j));
}

void TarquelVR5812AudioProcessor::copyChannelToOther (int source)
{
    if (!juce::isPositiveAndBelow (source, ProgramRecord::numChannels))
        return;

    const juce::ScopedLock load (loadLock_);
    auto& program = bank_.getCurrentProgramRecord();
    for (int j = 0; j < numParameters; ++j)
        program.setValue (1 - source, j, program.getValue (source, j));
}

//==============================================================================
void TarquelVR5812AudioProcessor::setIComponentHandler (Steinberg::FUnknown* handler)
{
    notifier_->setComponentHandler (handler);
}

// A load's write of the parameter's own value for a stored one, under loadLock_: the parameter,
// the program and the models take it at once, as a notifying write would, and the load records
// the value for the host. The current channel keeps the stored value itself, so a document saved
// later says what the loaded one said.
void TarquelVR5812AudioProcessor::writeParameterForHost (HostNotifier::Load& load, int index, float value)
{
    auto* parameter = getParameterObject (index);
    const auto own = parameterValueFor (*parameter, value);
    parameter->setValue (own);
    handleParameterChange (index, own);
    load.wrote (index, own);

    auto& program = getCurrentProgramRecord();
    program.setValue (program.getActiveChannel(), index, std::isfinite (value) ? value : own);
}

const juce::String TarquelVR5812AudioProcessor::getProgramName (int index)
{
    return bank_.getProgramName (index);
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
// "vornelPatch" documents: the bank reads them whole; what they name reaches the parameters and
// the models the way a program change does.
PatchLoadResult TarquelVR5812AudioProcessor::loadPatch (const juce::XmlElement* document, bool isPresetFile)
{
    if (document == nullptr)
        return patchNotRecognised;

    auto result = stateRestored;
    notifier_->run (HostNotifier::Origin::user,
                    [&] (HostNotifier::Load& load) { result = applyPatch (load, *document, isPresetFile); });
    return result;
}

// loadLock_ is held.
PatchLoadResult TarquelVR5812AudioProcessor::applyPatch (HostNotifier::Load& load,
                                                         const juce::XmlElement& document, bool isPresetFile)
{
    if (!ProgramBank::isPatchDocument (&document))
        return isPresetFile ? patchNotRecognised : stateRestored;

    if (isPresetFile)
        return loadPresetPatch (load, document);

    loadProgram (load, bank_.restoreFullState (document));
    return stateRestored;
}

// loadLock_ is held.
PatchLoadResult TarquelVR5812AudioProcessor::loadPresetPatch (HostNotifier::Load& load,
                                                              const juce::XmlElement& document)
{
    ProgramBank::PresetValues values;
    const auto result = bank_.readPresetPatch (document, values);
    if (result != patchLoaded && result != patchFromNewerVersion)
        return result;

    const ScopedSuspension suspension (*this);
    setModelsInSync (false);
    for (int index = 0; index < numParameters; ++index)
        if (const auto& value = values[(size_t)index])
            writeParameterForHost (load, index, *value);
    if (isPrepared())
        resyncModels (false);

    return result;
}

bool TarquelVR5812AudioProcessor::loadCurrentProgramPatch (const juce::XmlElement* document)
{
    bool loaded = false;
    notifier_->run (HostNotifier::Origin::user,
                    [&] (HostNotifier::Load& load) { loaded = applyCurrentProgramPatch (load, document); });
    return loaded;
}

// loadLock_ is held.
bool TarquelVR5812AudioProcessor::applyCurrentProgramPatch (HostNotifier::Load& load,
                                                            const juce::XmlElement* document)
{
    const auto current = bank_.getCurrentProgram();
    if (!bank_.restoreCurrentProgram (document))
        return false;

    loadProgram (load, current);
    return true;
}

// The documents are taken under loadLock_, so a host or the editor never saves or compares a
// program that a load has half written.
std::unique_ptr<juce::XmlElement> TarquelVR5812AudioProcessor::createPatch (bool isPresetFile) const
{
    const juce::ScopedLock load (loadLock_);
    return bank_.createPatch (isPresetFile);
}

std::unique_ptr<juce::XmlElement> TarquelVR5812AudioProcessor::createCurrentProgramPatch() const
{
    const juce::ScopedLock load (loadLock_);
    return bank_.createCurrentProgramPatch();
}

bool TarquelVR5812AudioProcessor::differsFromPatch (const juce::XmlElement* document) const
{
    const juce::ScopedLock load (loadLock_);
    return bank_.differsFromPatch (document);
}

void TarquelVR5812AudioProcessor::setCurrentPresetName (const juce::String& name)
{
    const juce::ScopedLock load (loadLock_);
    bank_.setCurrentPresetName (name);
}

void TarquelVR5812AudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto document = createPatch (false);
    patchtext::writeHostBlock (*document, destData);
}

void TarquelVR5812AudioProcessor::getCurrentProgramStateInformation (juce::MemoryBlock& destData)
{
    const auto document = createCurrentProgramPatch();
    patchtext::writeHostBlock (*document, destData);
}

// Hosts restore a project on a loader thread while their UI restores a program: the kept
// document is replaced and read only under loadLock_. The block is parsed before the lock, and
// the values reach the host's listeners after it and are announced again in the next block.
void TarquelVR5812AudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto document = patchtext::parseHostBlock (data, sizeInBytes);
    notifier_->run (HostNotifier::Origin::hostRestore,
                    [&] (HostNotifier::Load& load)
                    {
                        lastStateXml_ = std::move (document);
                        if (lastStateXml_ != nullptr)
                            applyPatch (load, *lastStateXml_, false);
                    });
}

void TarquelVR5812AudioProcessor::setCurrentProgramStateInformation (const void* data, int sizeInBytes)
{
    auto document = patchtext::parseHostBlock (data, sizeInBytes);
    notifier_->run (HostNotifier::Origin::hostRestore,
                    [&] (HostNotifier::Load& load)
                    {
                        lastStateXml_ = std::move (document);
                        if (lastStateXml_ != nullptr)
                            applyCurrentProgramPatch (load, lastStateXml_.get());
                    });
}

//==============================================================================
// A load on another thread must not resync the models while they are prepared.
void TarquelVR5812AudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    const juce::ScopedLock load (loadLock_);
    switcher_.prepare (sampleRate, samplesPerBlock);
    resyncModels (true);
    isPrepared_.store (true, std::memory_order_release);
}

ModelSwitcher::Settings TarquelVR5812AudioProcessor::currentModelSettings() const noexcept
{
    ModelSwitcher::Settings settings;
    settings.on = onParameterIsOn();
    settings.modelIndex = roundedChoice (distortionType_);
    settings.oversamplingIndex = roundedChoice (oversampling_);
    for (int index = inputVolIndex; index < numParameters; ++index)
        if (const auto modelIndex = modelParameterFor (index); modelIndex >= 0)
            settings.values[(size_t)modelIndex] = getParameterObject (index)->getValue();
    return settings;
}

void TarquelVR5812AudioProcessor::resyncModels (bool allModels)
{
    switcher_.resync (currentModelSettings(), allModels);
    modelsInSync_.store (true, std::memory_order_relaxed);
}

void TarquelVR5812AudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    const juce::ScopedValueSetter<bool> inside (HostNotifier::inAudioCallback(), true);
    if (!isSuspended())
        notifier_->announceInBlock();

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

    switcher_.process (buffer, numIns, numOuts, onParameterIsOn());
}

// A bypassed block still announces, so the host learns of a restore while the wrapper bypasses us.
void TarquelVR5812AudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer,
                                                        juce::MidiBuffer& midi)
{
    {
        const juce::ScopedValueSetter<bool> inside (HostNotifier::inAudioCallback(), true);
        if (!isSuspended())
            notifier_->announceInBlock();
    }
    AudioProcessor::processBlockBypassed (buffer, midi);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TarquelVR5812AudioProcessor();
}
