#pragma once

#include "dsp/DspBase.h"

// Memoryless soft limiter: unity up to 4.153867856, a one-decibel quadratic knee above it,
// and a hard ceiling of 4.4 from 4.660716391 on. The result is rounded to float.
class OpampLimiter : public ModuleBase
{
public:
    void processSampleStereo (double& left, double& right) override;
    void processSampleMono (double& sample) override;

    static double limit (double sample) noexcept;
};
