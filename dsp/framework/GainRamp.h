#pragma once

// Multiplies each frame (right may be null for mono) by the gain that nextGain() returns
// for it; the gain blocks advance their ramps inside nextGain.
template <typename NextGain>
void applyGainPerFrame (float* left, float* right, int numSamples, NextGain&& nextGain) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float gain = nextGain();
        left[i] *= gain;
        if (right != nullptr)
            right[i] *= gain;
    }
}
