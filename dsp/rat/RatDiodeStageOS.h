#pragma once

#include "dsp/DiodeStageOS.h"

class RatDiodeStageOS : public Diode1StageOS
{
public:
    RatDiodeStageOS()
        : Diode1StageOS (DiodeTables::rat())
    {
    }
};
