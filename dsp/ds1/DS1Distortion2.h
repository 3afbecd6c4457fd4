#pragma once

#include "dsp/ModelFrame.h"

// On the shared frame without its stage chain yet: passes audio through.
class DS1Distortion2 : public ModelFrame
{
public:
    DS1Distortion2() : ModelFrame ("DS1Distortion2") { initialiseModel(); }
};
