#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <mutex>
#include <optional>

namespace Steinberg::Vst
{
class IComponentHandler;
}

// How a load that rewrites the parameters (a program change, a preset load, an A/B switch, a state
// restore) tells a VST3 host the values that now play. JUCE's VST3 wrapper turns a parameter's
// listener calls into the host's edit calls (setParamNormalized and performEdit) at once on the
// plug-in's message thread; from any other thread it keeps the value for the output parameter
// changes of the next process call, which a host passes to its edit controller or its stored
// values, not to the controls it displays. A host reads performEdit as the user's edit: it records
// it as automation and may apply it again in a later block, into whatever program plays by then.
// So who started a load decides what is sent, and when:
// - user (the editor's preset load and A/B switch): edits. On the message thread the parameters'
//   and the processor's listeners (the wrapper among them) hear each value, as after a notifying
//   write. Off it, where the wrapper would hold them back for the next block, the host's own edit
//   calls through the component handler the wrapper hands over, on the thread the host called
//   from; from inside a block, or with no handler, the listeners.
// - hostProgramChangeOnMessageThread (a host's program choice with an editor open): edits, but
//   only from the message loop once the host's call has returned, and only if no newer load or
//   restore has come first. A host that reopens a session sets the program and restores the state
//   in one go, and must not find the program's edits replayed over the restored values. The next
//   block also announces every value.
// - hostProgramChangeOffMessageThread: no edits, and nothing at once (a value the wrapper kept now
//   could still go out after a restore that follows). The next block announces every value.
// - hostRestore: the listeners hear the values (the wrapper ignores them inside its restore), and
//   the next block announces every value.
// The announcement: at the start of the next block that runs (bypassed or not), the value every
// parameter holds by then reaches its listeners once, as a host's change in a block does, and the
// wrapper sends it with that block's output in place of anything it kept from before: a program's
// value the host has set since (the host's own value goes out), or a value kept before a restore.
// A flush (a process call with no audio) runs no block, and sends only what the wrapper kept, which
// a host-started load never adds to.
// Neither edits nor output changes reach a host's parameter objects in every host (JUCE's own
// hosting shows only performEdit or a re-read of the controller's values). So after a program
// change through the program parameter the framework's wrapper has its controller take the new
// values and asks the host to read them again (restartComponent with kParamValuesChanged), as it
// does after a restore: inside the host's call, or for Ardour, whose restart handler takes a lock
// its program change holds, from the message loop once the call has returned. That is the
// framework's part, not this class's.
//
// Loads run one at a time under the owner's load lock. A load records the value it gave each
// parameter it wrote; before the lock goes it publishes them, numbered, and only once the lock is
// released does it tell the host. A notice sends the newest published values, starts over as soon
// as a newer load publishes, and ends only after a whole round that no newer load overtook, so the
// last value a host hears of each parameter is the one the newest load that wrote it gave it.
class HostNotifier : private juce::AsyncUpdater
{
public:
    static constexpr int numParameters = 8;

    enum class Origin
    {
        user,
        hostProgramChangeOnMessageThread,
        hostProgramChangeOffMessageThread,
        hostRestore
    };

    // One load's writes, recorded under the load lock.
    class Load
    {
    public:
        explicit Load (Origin o) noexcept
            : origin (o)
        {
        }

        void wrote (int index, float value) noexcept { written[(size_t)index] = value; }

    private:
        friend class HostNotifier;
        bool wroteAny() const noexcept;

        Origin origin;
        std::array<std::optional<float>, numParameters> written{};
        juce::uint64 number = 0;
    };

    HostNotifier (juce::CriticalSection& loadLock,
                  std::array<juce::RangedAudioParameter*, numParameters> parameters);
    ~HostNotifier() override;

    // A host's program change, by the thread it comes on.
    static Origin hostProgramChange() noexcept;

    // Runs body (Load&) under the load lock, publishes what it wrote before the lock goes, then tells
    // the host by the load's road.
    template <typename Body>
    void run (Origin origin, Body&& body)
    {
        Load load (origin);
        {
            const juce::ScopedLock lock (loadLock_);
            body (load);
            publish (load);
        }
        finish (load);
    }

    // True once for the value this thread is passing on to a parameter's listeners: the load took it
    // already, under the lock, and the owner must not take it again.
    bool isPassingOn (const juce::AudioProcessorParameter* parameter, float value) noexcept;

    // On the audio thread, at the start of a block (loadLock_ is never taken here).
    void announceInBlock() noexcept;

    // The host's component handler, handed over by the wrapper.
    void setComponentHandler (Steinberg::FUnknown* handler) noexcept;

    // True while this thread runs a block.
    static bool& inAudioCallback() noexcept;

private:
    struct PublishedValues
    {
        juce::uint64 load = 0;
        std::array<float, numParameters> values{};
    };
    struct PassingOn
    {
        const juce::AudioProcessorParameter* parameter = nullptr;
        float value = 0.0f;
    };
    enum class Road
    {
        listeners,
        componentHandler,
        deferredEdits,
        nextBlockOnly
    };

    static PassingOn& passingOn() noexcept;
    Road roadFor (Origin origin) const noexcept;
    void publish (Load& load);
    PublishedValues readPublished() const;
    void finish (const Load& load);
    void sendRounds (const std::array<std::optional<float>, numParameters>& written,
                     Steinberg::Vst::IComponentHandler* handler);
    void passOn (int index, float value);
    void handleAsyncUpdate() override;

    juce::CriticalSection& loadLock_;
    const std::array<juce::RangedAudioParameter*, numParameters> parameters_;

    // Written by loads under the load lock and publishedLock_, read by notices under publishedLock_
    // alone, which is never held while the host is called.
    mutable std::mutex publishedLock_;
    PublishedValues published_;
    std::atomic<juce::uint64> publishedLoad_{0}; // published_.load, for quick checks

    std::atomic<bool> announceInNextBlock_{false};

    // The deferred edits of a host's program change on the message thread: the load's number and
    // the parameters it wrote; read and cleared on the message thread.
    std::mutex deferredLock_;
    juce::uint64 deferredLoad_ = 0;
    std::array<std::optional<float>, numParameters> deferredWritten_{};

    std::atomic<Steinberg::FUnknown*> componentHandler_{nullptr};

    JUCE_DECLARE_NON_COPYABLE (HostNotifier)
};
