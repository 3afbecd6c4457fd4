/*
 * A network clipping stage over its own copy of the DS1 grid tables.
 */
#pragma once

#include "dsp/diode/DiodeStageOS.h"

class DS1DiodeStageOS : public Diode2StageOS
{
public:
    DS1DiodeStageOS()
        : Diode2StageOS (DiodeTables::ds1())
    {
    }
};
