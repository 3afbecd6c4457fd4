/*
 * Binds the oversampled single-diode clipping stage to the Rat diode table.
 */
#pragma once

#include "dsp/diode/DiodeStageOS.h"

class RatDiodeStageOS : public Diode1StageOS
{
public:
    RatDiodeStageOS()
        : Diode1StageOS (DiodeTables::rat())
    {
    }
};
