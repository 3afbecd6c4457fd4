#pragma once

#include "dsp/ModelFrame.h"

class DS1Distortion2 : public ModelFrame
{
public:
    DS1Distortion2() : ModelFrame ("DS1Distortion2") {}
};
