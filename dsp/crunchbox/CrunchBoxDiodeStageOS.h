/*
 * Oversampled single-diode clipping stage bound to the CrunchBox diode curve.
 */
#pragma once

#include "dsp/diode/DiodeStageOS.h"

class CrunchBoxDiodeStageOS : public Diode1StageOS
{
public:
    CrunchBoxDiodeStageOS()
        : Diode1StageOS (DiodeTables::crunchBox())
    {
    }
};
