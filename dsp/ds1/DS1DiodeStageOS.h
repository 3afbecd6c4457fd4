#pragma once

#include "dsp/DiodeStageOS.h"

class DS1DiodeStageOS : public Diode2StageOS
{
public:
    DS1DiodeStageOS()
        : Diode2StageOS (DiodeTables::ds1())
    {
    }
};
