/*
 * Binds Diode2StageOS, the oversampled clipping stage, to the SuperLead diode table.
 */
#pragma once

#include "dsp/diode/DiodeStageOS.h"

class SuperLeadDiodeStageOS : public Diode2StageOS
{
public:
    SuperLeadDiodeStageOS()
        : Diode2StageOS (DiodeTables::superLead())
    {
    }
};
