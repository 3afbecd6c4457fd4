#pragma once

#include "dsp/gain/AudioTaper.h"

// The audio law with the pot wired the other way round: 1 - audioTaper (1 - x).
inline float reverseAudioTaper (float x) noexcept
{
    return 1.0f - audioTaper (1.0f - x);
}
