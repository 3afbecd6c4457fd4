#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

// One host program: two channels (A and B), each a preset path and eight normalised
// parameter values. Values and the active channel are read by the audio thread and the
// editor while another thread writes them, so they are atomic; the preset paths never
// reach the audio thread and are guarded by a lock of their own.
class ProgramRecord
{
public:
    static constexpr int numChannels = 2;
    static constexpr int numValues = 8;

    int getActiveChannel() const noexcept { return activeChannel.load (std::memory_order_relaxed); }
    void setActiveChannel (int channel) noexcept { activeChannel.store (channel, std::memory_order_relaxed); }

    float getValue (int channel, int index) const noexcept
    {
        return values[(size_t)channel][(size_t)index].load (std::memory_order_relaxed);
    }

    void setValue (int channel, int index, float value) noexcept
    {
        values[(size_t)channel][(size_t)index].store (value, std::memory_order_relaxed);
    }

    juce::String getPresetPath (int channel) const
    {
        const juce::SpinLock::ScopedLockType lock (pathLock);
        return presetPath[(size_t)channel];
    }

    void setPresetPath (int channel, const juce::String& path)
    {
        const juce::SpinLock::ScopedLockType lock (pathLock);
        presetPath[(size_t)channel] = path;
    }

private:
    std::atomic<int> activeChannel{0};
    std::array<juce::String, numChannels> presetPath;
    std::array<std::array<std::atomic<float>, numValues>, numChannels> values{};
    mutable juce::SpinLock pathLock;
};
