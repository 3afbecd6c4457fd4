#pragma once

#include <array>
#include <atomic>

// Hands the newest value of T from any number of writer threads to one reader thread.
// A value is copied into a slot that its writer owns alone and then published by an
// atomic index exchange, so the reader only ever sees whole values, never a half-written
// one. The reader is wait-free: one atomic load, and an exchange when something is new.
// A writer claims a free slot with a compare-exchange; with Slots = 4, up to two writers
// at once always find one on the first pass (one slot published, one being read).
template <typename T, int Slots = 4>
class LatestValueHandover
{
public:
    // Any thread.
    void publish (const T& value) noexcept
    {
        const int slot = claimSlot();
        slots_[(size_t)slot].value = value;
        const int displaced = published_.exchange (slot, std::memory_order_acq_rel);
        if (displaced >= 0)
            release (displaced);
    }

    // Reader thread: copies the newest value published since the last take, if any.
    bool take (T& out) noexcept
    {
        if (published_.load (std::memory_order_relaxed) < 0)
            return false;
        const int slot = published_.exchange (-1, std::memory_order_acquire);
        if (slot < 0)
            return false;
        out = slots_[(size_t)slot].value;
        release (slot);
        return true;
    }

    // Reader thread: forgets a published value that has not been taken yet.
    void discard() noexcept
    {
        const int slot = published_.exchange (-1, std::memory_order_acquire);
        if (slot >= 0)
            release (slot);
    }

private:
    struct Slot
    {
        std::atomic<bool> busy{false};
        T value{};
    };

    int claimSlot() noexcept
    {
        for (;;)
        {
            for (int i = 0; i < Slots; ++i)
            {
                bool expected = false;
                if (!slots_[(size_t)i].busy.load (std::memory_order_relaxed) &&
                    slots_[(size_t)i].busy.compare_exchange_strong (expected, true, std::memory_order_acquire,
                                                                    std::memory_order_relaxed))
                    return i;
            }
        }
    }

    void release (int slot) noexcept { slots_[(size_t)slot].busy.store (false, std::memory_order_release); }

    std::array<Slot, (size_t)Slots> slots_{};
    std::atomic<int> published_{-1};
};
