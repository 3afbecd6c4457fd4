/*
 * A memoryless clipping stage over its own copy of the Distortion3 curve.
 */
#pragma once

#include "dsp/diode/DiodeStageOS.h"

class Distortion3DiodeStageOS : public Diode1StageOS
{
public:
    Distortion3DiodeStageOS()
        : Diode1StageOS (DiodeTables::distortion3())
    {
    }
};
