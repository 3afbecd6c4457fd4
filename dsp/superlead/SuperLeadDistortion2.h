#pragma once

#include "dsp/ModelFrame.h"

// On the shared frame without its stage chain yet: passes audio through.
class SuperLeadDistortion2 : public ModelFrame
{
public:
    SuperLeadDistortion2() : ModelFrame ("SuperLeadDistortion2") { initialiseModel(); }
};
