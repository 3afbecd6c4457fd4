#include "processor/HostNotifier.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor", "-Wzero-as-null-pointer-constant",
                                     "-Wold-style-cast", "-Wextra-semi", "-Wpedantic", "-Wunused-parameter")
#include <pluginterfaces/vst/ivsteditcontroller.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <algorithm>

namespace
{
// The VST3 parameter ID under which JUCE's wrapper shows a parameter: the hash of its ID, without
// the top bit (the wrapper's default, kept for every host since it is the ID that saved projects
// and automation refer to).
Steinberg::Vst::ParamID vst3ParameterId (const juce::RangedAudioParameter& parameter) noexcept
{
    auto id = (Steinberg::Vst::ParamID)parameter.getParameterID().hashCode();
#if !defined(JUCE_USE_STUDIO_ONE_COMPATIBLE_PARAMETERS) || JUCE_USE_STUDIO_ONE_COMPATIBLE_PARAMETERS
    id &= 0x7fffffffu;
#endif
    return id;
}

bool onMessageThread() noexcept
{
    const auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    return messageManager != nullptr && messageManager->isThisTheMessageThread();
}
} // namespace

bool HostNotifier::Load::wroteAny() const noexcept
{
    return std::any_of (written.begin(), written.end(), [] (const auto& v) { return v.has_value(); });
}

HostNotifier::HostNotifier (juce::CriticalSection& loadLock,
                            std::array<juce::RangedAudioParameter*, numParameters> parameters)
    : loadLock_ (loadLock)
    , parameters_ (parameters)
{
}

HostNotifier::~HostNotifier()
{
    cancelPendingUpdate();
    if (auto* handler = componentHandler_.exchange (nullptr))
        handler->release();
}

HostNotifier::Origin HostNotifier::hostProgramChange() noexcept
{
    return onMessageThread() ? Origin::hostProgramChangeOnMessageThread
                             : Origin::hostProgramChangeOffMessageThread;
}

void HostNotifier::setComponentHandler (Steinberg::FUnknown* handler) noexcept
{
    if (handler != nullptr)
        handler->addRef();
    if (auto* old = componentHandler_.exchange (handler))
        old->release();
}

// The host's edit calls belong to its UI thread: never made from inside a block.
bool& HostNotifier::inAudioCallback() noexcept
{
    static thread_local bool inside = false;
    return inside;
}

HostNotifier::PassingOn& HostNotifier::passingOn() noexcept
{
    static thread_local PassingOn current;
    return current;
}

bool HostNotifier::isPassingOn (const juce::AudioProcessorParameter* parameter, float value) noexcept
{
    auto& current = passingOn();
    if (current.parameter != parameter || current.value != value)
        return false;
    current.parameter = nullptr;
    return true;
}

HostNotifier::Road HostNotifier::roadFor (Origin origin) const noexcept
{
    switch (origin)
    {
        case Origin::user:
            return componentHandler_.load() != nullptr &&
                           juce::MessageManager::getInstanceWithoutCreating() != nullptr &&
                           !onMessageThread() && !inAudioCallback()
                       ? Road::componentHandler
                       : Road::listeners;
        case Origin::hostProgramChangeOnMessageThread:
            return Road::deferredEdits;
        case Origin::hostProgramChangeOffMessageThread:
            return Road::nextBlockOnly;
        case Origin::hostRestore:
            return Road::listeners;
    }
    return Road::listeners;
}

// The load lock is held: the load's values become the newest the host is to hear of its parameters.
void HostNotifier::publish (Load& load)
{
    if (!load.wroteAny())
        return;

    const std::lock_guard<std::mutex> lock (publishedLock_);
    load.number = ++published_.load;
    for (int j = 0; j < numParameters; ++j)
        if (const auto& value = load.written[(size_t)j])
            published_.values[(size_t)j] = *value;
    publishedLoad_.store (published_.load, std::memory_order_release);
}

HostNotifier::PublishedValues HostNotifier::readPublished() const
{
    const std::lock_guard<std::mutex> lock (publishedLock_);
    return published_;
}

// After the load, outside the lock: the road the load's origin gives (see the class comment).
// Only a host-started load is announced again in the next block; a user's load is an edit, which
// the host applies as its own value.
void HostNotifier::finish (const Load& load)
{
    if (!load.wroteAny())
        return;

    const auto road = roadFor (load.origin);
    if (road == Road::deferredEdits)
    {
        {
            const std::lock_guard<std::mutex> lock (deferredLock_);
            deferredLoad_ = load.number;
            deferredWritten_ = load.written;
        }
        triggerAsyncUpdate();
    }
    else if (road == Road::componentHandler)
    {
        static const Steinberg::TUID handlerId = INLINE_UID (0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);
        Steinberg::Vst::IComponentHandler* handler = nullptr;
        auto* unknown = componentHandler_.load();
        if (unknown != nullptr &&
            unknown->queryInterface (handlerId, reinterpret_cast<void**> (&handler)) ==
                Steinberg::kResultOk &&
            handler != nullptr)
        {
            sendRounds (load.written, handler);
            handler->release();
        }
    }
    else if (road == Road::listeners)
    {
        sendRounds (load.written, nullptr);
    }

    // Set only after the round above: the block announces after it, with the values by then.
    if (load.origin != Origin::user)
        announceInNextBlock_.store (true, std::memory_order_release);
}

// The parameter is not set again: a newer load may own it. The newest published values are sent,
// never the values the parameters hold by then (a host's own change since is not a load's to send).
void HostNotifier::sendRounds (const std::array<std::optional<float>, numParameters>& written,
                               Steinberg::Vst::IComponentHandler* handler)
{
    const auto send = [this, handler] (int index, float value)
    {
        if (handler != nullptr)
        {
            const auto id = vst3ParameterId (*parameters_[(size_t)index]);
            handler->beginEdit (id);
            handler->performEdit (id, (Steinberg::Vst::ParamValue)value);
            handler->endEdit (id);
        }
        else
        {
            passOn (index, value);
        }
    };
    const auto overtaken = [this] (const PublishedValues& values)
    { return publishedLoad_.load (std::memory_order_acquire) != values.load; };

    for (auto values = readPublished();; values = readPublished())
    {
        auto whole = true;
        for (int j = 0; j < numParameters && whole; ++j)
        {
            if (!written[(size_t)j].has_value())
                continue;
            whole = !overtaken (values);
            if (whole)
                send (j, values.values[(size_t)j]);
        }

        // Checked after the last call returned: a load that publishes later sends after it.
        if (whole && !overtaken (values))
            break;
    }
}

void HostNotifier::passOn (int index, float value)
{
    auto* parameter = parameters_[(size_t)index];
    const juce::ScopedValueSetter<PassingOn> passing (passingOn(), {parameter, value});
    parameter->sendValueChangedMessageToListeners (value);
}

// The deferred edits of a host's program change, from the message loop: dropped, whole or from
// where it is, as soon as a newer load or a restore has published, which then owns what the host
// is to hear.
void HostNotifier::handleAsyncUpdate()
{
    std::array<std::optional<float>, numParameters> written;
    juce::uint64 load = 0;
    {
        const std::lock_guard<std::mutex> lock (deferredLock_);
        std::swap (load, deferredLoad_);
        written = deferredWritten_;
    }

    const auto values = readPublished();
    for (int j = 0; j < numParameters; ++j)
    {
        if (load == 0 || publishedLoad_.load (std::memory_order_acquire) != load || values.load != load)
            return;
        if (written[(size_t)j].has_value())
            passOn (j, values.values[(size_t)j]);
    }
}

// A load that published, or a host change that came, while the block announced leaves the
// announcement to the next block too, so the last values announced are never older than the newest.
void HostNotifier::announceInBlock() noexcept
{
    if (!announceInNextBlock_.exchange (false, std::memory_order_acq_rel))
        return;

    const auto load = publishedLoad_.load (std::memory_order_acquire);
    auto overtaken = false;
    for (int j = 0; j < numParameters; ++j)
    {
        auto* parameter = parameters_[(size_t)j];
        const auto value = parameter->getValue();
        passOn (j, value);
        overtaken = overtaken || parameter->getValue() != value;
    }
    if (overtaken || publishedLoad_.load (std::memory_order_acquire) != load)
        announceInNextBlock_.store (true, std::memory_order_release);
}
